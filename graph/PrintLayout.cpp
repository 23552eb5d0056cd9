// Print layout: the area, the cursor and the steps of a text, pure.
//
// Coordinates are added in 64 bits: an area and a cursor may lie anywhere in
// the 32-bit range, and only what the steps hand back is cut to 32 bits.
#include "PrintLayout.h"

#include <algorithm>

namespace graph::detail {

namespace {

// Saturates instead of wrapping, so a position past 2147483647 stays at that edge rather than
// turning negative.
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

PrintKind KindOf(char16_t unit) {
    switch (unit) {
    case u'\n':
        return PrintKind::NewLine;
    case u'\r':
        return PrintKind::Return;
    case u'\t':
        return PrintKind::Tab;
    default:
        return PrintKind::Glyph;
    }
}

// The length of the UTF-8 sequence that starts with lead, 0 if it starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether byte n (1-based) of a sequence led by lead may be next: the second
// byte's range also shuts out overlong forms, surrogates and values above U+10FFFF.
bool ContinuesSequence(unsigned char lead, std::size_t n, unsigned char byte) {
    if (n == 1) {
        if (lead == 0xE0)
            return byte >= 0xA0 && byte <= 0xBF;
        if (lead == 0xED)
            return byte >= 0x80 && byte <= 0x9F;
        if (lead == 0xF0)
            return byte >= 0x90 && byte <= 0xBF;
        if (lead == 0xF4)
            return byte >= 0x80 && byte <= 0x8F;
    }
    return byte >= 0x80 && byte <= 0xBF;
}

// Needs c to be at most 0x10FFFF, which ContinuesSequence ensures for DecodeOutput. U+1F600
// becomes 0xD83D (0xF600 >> 10 is 0x3D) and 0xDE00 (the low ten bits are 0x200).
void AppendCodePoint(std::u16string& text, char32_t c) {
    if (c < 0x10000) {
        text.push_back(static_cast<char16_t>(c));
    } else {
        text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
}

} // namespace

// A request without a positive width and height means the whole canvas. Otherwise the rectangle is
// cut to the canvas: X = -10 with Width = 50 gives Left 0 and Right 40. Right and Bottom are
// exclusive.
std::optional<PrintBox> PrintAreaOnCanvas(const PrintRequest& request, std::int32_t canvasWidth,
                                          std::int32_t canvasHeight) {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = canvasWidth;
    std::int64_t bottom = canvasHeight;
    if (request.Width > 0 && request.Height > 0) {
        left = std::max<std::int64_t>(request.X, 0);
        top = std::max<std::int64_t>(request.Y, 0);
        right = std::min<std::int64_t>(std::int64_t{request.X} + request.Width, canvasWidth);
        bottom = std::min<std::int64_t>(std::int64_t{request.Y} + request.Height, canvasHeight);
    }
    if (left >= right || top >= bottom)
        return std::nullopt;
    return PrintBox{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                    static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
}

// ends holds running widths, so a cluster is as wide as the end of its last unit less the end of
// the unit before it. With ends 8, 16, 16, 24 and unit 2 nonspacing, units 1 and 2 form one
// cluster 8 wide.
std::vector<PrintCluster> Clusters(std::u16string_view text, const std::vector<std::int32_t>& ends,
                                   const std::vector<bool>& nonspacing) {
    const auto end = [&](std::size_t i) -> std::int64_t { return i < ends.size() ? ends[i] : 0; };
    std::vector<PrintCluster> clusters;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t first = i;
        const PrintKind kind = KindOf(text[i]);
        const bool pair =
            IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
        i += pair ? 2 : 1;
        if (kind == PrintKind::Glyph) {
            // Marks join the glyph before them, so a line break or a new Draw step can't part
            // them. A control character takes no marks and is never taken as one.
            while (i < text.size() && i < nonspacing.size() && nonspacing[i] &&
                   KindOf(text[i]) == PrintKind::Glyph)
                ++i;
        }
        const std::int64_t width = end(i - 1) - (first > 0 ? end(first - 1) : 0);
        // The difference can be negative, for instance when ends is too short and reads as 0,
        // hence the floor at 0.
        clusters.push_back(
            PrintCluster{first, i - first, Clamp32(std::max<std::int64_t>(width, 0)), kind});
    }
    return clusters;
}

// X is only raised to the left edge; one past the right edge is left for PlanPrint to wrap. The
// inner max keeps the clamp's bounds in order when the area is lower than one line.
GraphPoint FitCursor(GraphPoint cursor, const PrintBox& area, std::int32_t lineHeight) {
    const std::int64_t lastLine = std::int64_t{area.Bottom} - lineHeight;
    return GraphPoint{std::max(cursor.X, area.Left),
                      Clamp32(std::clamp<std::int64_t>(
                          cursor.Y, area.Top, std::max<std::int64_t>(lastLine, area.Top)))};
}

bool HasRoomForLine(const PrintBox& area, std::int32_t lineHeight) {
    return lineHeight > 0 && std::int64_t{area.Bottom} - area.Top >= lineHeight;
}

// Glyphs that follow one another on a line share one Draw step. Extending it by Count alone relies
// on clusters being adjacent in the text, as Clusters gives them.
PrintPlan PlanPrint(const std::vector<PrintCluster>& clusters, GraphPoint cursor,
                    const PrintBox& area, std::int32_t lineHeight, std::int32_t tabWidth) {
    const std::int64_t left = area.Left;
    const std::int64_t right = area.Right;
    const std::int64_t lastLine = std::int64_t{area.Bottom} - lineHeight;
    const std::int64_t tab = std::max(tabWidth, 1);
    std::int64_t x = cursor.X;
    std::int64_t y = cursor.Y;
    PrintPlan plan;
    // Whether the last Draw step may take the next glyph.
    bool open = false;
    const auto newLine = [&] {
        // On the last line y stays and a Scroll step makes the room. With Bottom 48 and lines of
        // 16, y goes from 16 to 32, then each new line scrolls.
        if (y + lineHeight > lastLine)
            plan.Steps.push_back(PrintStep{PrintStep::Action::Scroll, 0, 0, 0, 0});
        else
            y += lineHeight;
        x = left;
        open = false;
    };
    for (const PrintCluster& cluster : clusters) {
        switch (cluster.Kind) {
        case PrintKind::Glyph:
            // Wrapping waits for the next glyph, so a line filled exactly and then a newline
            // advances once. A glyph wider than the area is drawn at the left edge rather than
            // after an empty line.
            if (x > left && x + cluster.Width > right)
                newLine();
            if (open)
                plan.Steps.back().Count += cluster.Count;
            else
                plan.Steps.push_back(PrintStep{PrintStep::Action::Draw, cluster.First,
                                               cluster.Count, Clamp32(x), Clamp32(y)});
            open = true;
            x += cluster.Width;
            break;
        case PrintKind::NewLine:
            newLine();
            break;
        case PrintKind::Return:
            x = left;
            open = false;
            break;
        case PrintKind::Tab: {
            // The next stop strictly right of x: with left 10 and tab 64, x = 30 goes to 74, and x
            // = 74 to 138.
            const std::int64_t stop = left + ((x - left) / tab + 1) * tab;
            if (stop > right)
                newLine();
            else
                x = stop;
            open = false;
            break;
        }
        }
    }
    plan.Cursor = GraphPoint{Clamp32(x), Clamp32(y)};
    return plan;
}

// Read excludes an unfinished sequence at the end, at most three bytes, which has to come again in
// front of the bytes that follow.
DecodedOutput DecodeOutput(std::string_view bytes, bool final, const char16_t (&ansi)[256]) {
    DecodedOutput out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = SequenceLength(lead);
        std::size_t n = 1;
        while (length > 1 && n < length && i + n < bytes.size() &&
               ContinuesSequence(lead, n, static_cast<unsigned char>(bytes[i + n])))
            ++n;
        if (length > 1 && n < length && i + n == bytes.size() && !final)
            break; // the rest of the sequence may still come
        if (length == 1) {
            out.Text.push_back(static_cast<char16_t>(lead));
        } else if (length > 1 && n == length) {
            // The mask keeps the lead's payload bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
            char32_t c = lead & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k)
                c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            AppendCodePoint(out.Text, c);
        } else {
            // Only the lead is consumed, so the bytes after it are decoded afresh: E9 41 gives
            // ansi[0xE9] and then A.
            out.Text.push_back(ansi[lead]);
            n = 1;
        }
        i += n;
    }
    out.Read = i;
    return out;
}

} // namespace graph::detail
