// Console: text printed at a cursor that flows in a print area, wrapping at
// its right edge and scrolling its pixels up at its bottom.
//
// The layout is PrintLayout's; this source measures, draws and scrolls. Each
// print is measured in one call per piece (GetTextExtentExPoint gives every
// unit's pen position), and each run of glyphs on one line is one clipped
// ExtTextOut, so printing costs about what drawing the same lines by hand does.
#include "Console.h"

#include "ConsoleHook.h"
#include "Failure.h"
#include "LineInput.h"
#include "PictureText.h"
#include "Pixels.h"
#include "Target.h"
#include "Text.h"
#include "UprightFont.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace graph::detail {

TConsoleState ConsoleState;

namespace {

// Units measured and laid out at once: enough for any line, few enough that a
// piece's widths stay far from the 32-bit sums the platform makes.
constexpr std::size_t PieceUnits = 4096;
constexpr char16_t Replacement = 0xFFFD;

bool Nonspacing(char16_t unit) {
    WORD type = 0;
    const auto wide = static_cast<wchar_t>(unit);
    return GetStringTypeW(CT_CTYPE3, &wide, 1, &type) && (type & C3_NONSPACING) != 0;
}

// Where a piece of at most PieceUnits may end: never inside a surrogate pair,
// nor before a combining mark, which stays with the character before it.
std::size_t PieceEnd(std::u16string_view text) {
    if (text.size() <= PieceUnits)
        return text.size();
    std::size_t end = PieceUnits;
    while (end > 1 && ((text[end] >= 0xDC00 && text[end] < 0xE000) || Nonspacing(text[end])))
        --end;
    return end;
}

// The clusters of text in the target's current font; empty if it cannot be measured.
std::vector<PrintCluster> Measure(HDC target, std::u16string_view text) {
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    std::vector<std::int32_t> ends(text.size());
    std::vector<WORD> types(text.size());
    SIZE extent{};
    if (!GetTextExtentExPointW(target, units, count, 0, nullptr, ends.data(), &extent))
        return {};
    // Combining marks begin at U+0300: text below it, most text, needs no look-up.
    const bool marks =
        std::any_of(text.begin(), text.end(), [](char16_t unit) { return unit >= 0x300; });
    if (marks && !GetStringTypeW(CT_CTYPE3, units, count, types.data()))
        std::fill(types.begin(), types.end(), WORD{0});
    std::vector<bool> nonspacing(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        nonspacing[i] = (types[i] & C3_NONSPACING) != 0;
    return Clusters(text, ends, nonspacing);
}

// Eight space widths of the target's current font; 0 for text without a tab, which needs none.
std::int32_t TabWidth(HDC target, std::u16string_view text) {
    if (text.find(u'\t') == std::u16string_view::npos)
        return 0;
    SIZE space{};
    GetTextExtentPoint32W(target, L" ", 1, &space);
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{space.cx} * 8, INT32_MAX));
}

// Draws a step's units with their top at y, clipped to the area; nothing for
// a line wholly above it.
void DrawStep(HDC target, std::u16string_view text, const PrintStep& step, const PrintFrame& frame,
              std::int64_t y) {
    const PrintBox& area = frame.Area;
    if (y + frame.LineHeight <= area.Top)
        return;
    // Clipping costs a region in the platform; the canvas itself clips a line
    // across its whole width.
    const bool whole = area.Left == 0 && area.Right == frame.CanvasWidth && y >= area.Top &&
                       y + frame.LineHeight <= area.Bottom;
    const RECT clip{area.Left, area.Top, area.Right, area.Bottom};
    if (const TargetPicture* picture = PictureTarget(target)) {
        const TextRun run{nullptr, reinterpret_cast<const wchar_t*>(text.data()) + step.First,
                          static_cast<int>(step.Count)};
        WritePictureText(*picture, step.X, static_cast<std::int32_t>(y), run, &clip);
        return;
    }
    ExtTextOutW(target, step.X, static_cast<int>(y), whole ? 0 : ETO_CLIPPED, &clip,
                reinterpret_cast<const wchar_t*>(text.data()) + step.First,
                static_cast<UINT>(step.Count), nullptr);
}

void PrintPiece(HDC target, std::u16string_view text, PrintPlace& place, const PrintFrame& frame,
                std::int32_t tabWidth) {
    const PrintPlan plan =
        PlanPrint(Measure(target, text), FitCursor(place.Cursor, frame.Area, frame.LineHeight),
                  frame.Area, frame.LineHeight, tabWidth);
    for (const PrintStep& step : plan.Steps) {
        if (step.What == PrintStep::Action::Scroll)
            ScrollPrintArea(target, frame);
        else
            DrawStep(target, text, step, frame, step.Y);
    }
    place.Cursor = plan.Cursor;
}

// The area above the band moves up by a line in the target's own memory: a
// picture's transparency and all, and on the canvas without the clipping and
// raster-operation work of a BitBlt onto itself.
void MoveAreaUp(HDC target, const PrintFrame& frame, const RECT& band) {
    const PrintBox& area = frame.Area;
    const BlockClip clip{area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top, 0};
    std::size_t stride = 0;
    std::uint32_t* first = TargetDib(target, clip, stride);
    if (!first)
        return;
    const auto width = static_cast<std::size_t>(clip.Width);
    const auto line = static_cast<std::size_t>(frame.LineHeight) * stride;
    for (std::size_t row = 0; row < static_cast<std::size_t>(band.top - area.Top); ++row)
        std::memmove(first + row * stride, first + row * stride + line,
                     width * sizeof(std::uint32_t));
}

// A picture's freed band gets the background colour, or no colour behind a
// hollow brush.
void FillPictureBand(const TargetPicture& picture, const RECT& band, bool solid) {
    const auto width = static_cast<std::size_t>(band.right - band.left);
    if (!solid) {
        for (std::int32_t y = band.top; y < band.bottom; ++y)
            std::fill_n(FlushedPixels(picture, band.left, y), width, GraphNoColor);
    } else if (const HBRUSH brush = CreateSolidBrush(GetBkColor(picture.DC))) {
        FillRect(picture.DC, &band, brush);
        DeleteObject(brush);
    }
}

// The target's cursor goes to its area's top-left, as ClearGraph asks.
void HomeTargetCursor() {
    WithBuffer([](HDC target) {
        const SIZE size = BufferSize(target);
        PrintPlace& place = TargetPlace();
        if (const std::optional<PrintBox> area = PrintAreaOnCanvas(place.Area, size.cx, size.cy))
            place.Cursor = GraphPoint{area->Left, area->Top};
    });
}

void StartPicture() {
    ConsoleState.Picture = PrintPlace{};
}

} // namespace

void UseConsole() {
    ConsoleHomeHook = HomeTargetCursor;
    ConsolePictureHook = StartPicture;
}

PrintPlace& TargetPlace() {
    return GraphState.Target.DC ? ConsoleState.Picture : ConsoleState.Canvas;
}

PrintPlace& CanvasPlace() {
    return ConsoleState.Canvas;
}

const char16_t (&AnsiTable())[256] {
    if (!ConsoleState.AnsiMade) {
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            wchar_t wide = 0;
            ConsoleState.Ansi[byte] =
                byte < 0x80 ? static_cast<char16_t>(byte)
                : MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &wide, 1) == 1
                    ? static_cast<char16_t>(wide)
                    : Replacement;
        }
        ConsoleState.AnsiMade = true;
    }
    return ConsoleState.Ansi;
}

std::optional<PrintFrame> CurrentFrame(HDC target, const PrintPlace& place) {
    const SIZE size = BufferSize(target);
    const std::optional<PrintBox> area = PrintAreaOnCanvas(place.Area, size.cx, size.cy);
    TEXTMETRICW metrics{};
    if (!area || !GetTextMetricsW(target, &metrics))
        return std::nullopt;
    const std::int64_t height = std::int64_t{metrics.tmHeight} + metrics.tmExternalLeading;
    if (!FitsInt32(height) || !HasRoomForLine(*area, static_cast<std::int32_t>(height)))
        return std::nullopt;
    return PrintFrame{*area, static_cast<std::int32_t>(height), size.cx};
}

void ScrollPrintArea(HDC target, const PrintFrame& frame) {
    const PrintBox& area = frame.Area;
    const RECT band{area.Left, area.Bottom - frame.LineHeight, area.Right, area.Bottom};
    MoveAreaUp(target, frame, band);
    if (const TargetPicture* picture = PictureTarget(target)) {
        FillPictureBand(*picture, band, GetBkMode(target) == OPAQUE);
        return;
    }
    const COLORREF colour = GetBkMode(target) == OPAQUE ? GetBkColor(target) : RGB(0, 0, 0);
    if (const HBRUSH brush = CreateSolidBrush(colour)) {
        FillRect(target, &band, brush);
        DeleteObject(brush);
    }
}

void PrintUnits(HDC target, std::u16string_view text, PrintPlace& place) {
    const std::optional<PrintFrame> frame = CurrentFrame(target, place);
    if (!frame)
        return;
    const std::int32_t tab = TabWidth(target, text);
    while (!text.empty()) {
        const std::size_t end = PieceEnd(text);
        PrintPiece(target, text.substr(0, end), place, *frame, tab);
        text.remove_prefix(end);
    }
}

void PrintUpright(HDC target, std::u16string_view text, PrintPlace& place) {
    const UprightScope upright(target);
    PrintUnits(target, text, place);
}

CursorEcho::CursorEcho(PrintPlace& place, void (*paint)()) : place_(place), paint_(paint) {
    WithCanvas([&](HDC target) {
        const UprightScope upright(target);
        frame_ = CurrentFrame(target, place_);
        if (frame_)
            start_ = FitCursor(place_.Cursor, frame_->Area, frame_->LineHeight);
    });
    end_ = start_;
}

void CursorEcho::Draw(std::u32string_view text, bool caret) {
    if (!frame_)
        return;
    const std::wstring wide = ToUtf16(text);
    const std::u16string_view units(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
    WithCanvas([&](HDC target) {
        const UprightScope upright(target);
        Restore(target);
        const PrintBox& area = frame_->Area;
        const std::int32_t line = frame_->LineHeight;
        const PrintPlan plan =
            PlanPrint(Measure(target, units), GraphPoint{start_.X, 0},
                      PrintBox{area.Left, 0, area.Right, INT32_MAX}, line, TabWidth(target, units));
        const std::int64_t lines = plan.Cursor.Y / line + 1;
        const std::int64_t room = (std::int64_t{area.Bottom} - line - start_.Y) / line + 1;
        while (scrolled_ < lines - room) {
            ScrollPrintArea(target, *frame_);
            ++scrolled_;
        }
        std::erase_if(saved_, [&](const SavedLine& saved) { return Top(saved.Line) < area.Top; });
        for (; reached_ < lines; ++reached_)
            Save(target, reached_);
        for (const PrintStep& step : plan.Steps)
            DrawStep(target, units, step, *frame_, Top(step.Y / line));
        end_ = GraphPoint{plan.Cursor.X, static_cast<std::int32_t>(Top(plan.Cursor.Y / line))};
        if (caret && end_.X >= area.Left && end_.X < area.Right) {
            const RECT bar{end_.X, end_.Y, end_.X + 1, end_.Y + line};
            if (const HBRUSH brush = CreateSolidBrush(GetTextColor(target))) {
                FillRect(target, &bar, brush);
                DeleteObject(brush);
            }
        }
    });
    paint_();
}

void CursorEcho::Leave(bool newLine) {
    if (!frame_)
        return;
    WithCanvas([&](HDC target) {
        place_.Cursor = end_;
        if (newLine)
            PrintUpright(target, u"\n", place_);
    });
}

std::int64_t CursorEcho::Top(std::int64_t n) const {
    return start_.Y + (n - scrolled_) * frame_->LineHeight;
}

BlockClip CursorEcho::LineClip(std::int64_t top) const {
    const PrintBox& area = frame_->Area;
    return BlockClip{area.Left, static_cast<std::int32_t>(top), area.Right - area.Left,
                     frame_->LineHeight, 0};
}

void CursorEcho::Save(HDC target, std::int64_t n) {
    const std::int64_t top = Top(n);
    if (top < frame_->Area.Top)
        return;
    const BlockClip clip = LineClip(top);
    SavedLine saved{n, std::vector<GraphColor>(static_cast<std::size_t>(clip.Width) *
                                               static_cast<std::size_t>(clip.Height))};
    if (ReadBufferBlock(target, clip, saved.Pixels.data(), static_cast<std::size_t>(clip.Width)))
        saved_.push_back(std::move(saved));
}

void CursorEcho::Restore(HDC target) const {
    for (const SavedLine& saved : saved_) {
        const BlockClip clip = LineClip(Top(saved.Line));
        WriteBufferBlock(target, clip, saved.Pixels.data(), static_cast<std::size_t>(clip.Width));
    }
}

} // namespace graph::detail

using namespace graph::detail;

void PrintText(std::string_view text) {
    SettleConsole();
    UseConsole();
    WithBuffer([&](HDC target) {
        const DecodedOutput decoded = DecodeOutput(text, true, AnsiTable());
        PrintUpright(target, decoded.Text, TargetPlace());
    });
}

void PrintText(std::u8string_view text) {
    SettleConsole();
    UseConsole();
    const std::optional<WideText> wide =
        ToWide(CP_UTF8, 0, {reinterpret_cast<const char*>(text.data()), text.size()});
    if (!wide)
        return;
    const std::u16string_view units(reinterpret_cast<const char16_t*>(wide->Chars.get()),
                                    static_cast<std::size_t>(wide->Length));
    WithBuffer([&](HDC target) { PrintUpright(target, units, TargetPlace()); });
}

void SetTextCursor(std::int32_t x, std::int32_t y) {
    SettleConsole();
    UseConsole();
    const BufferGuard guard;
    TargetPlace().Cursor = GraphPoint{x, y};
}

GraphPoint TextCursor() {
    const BufferGuard guard;
    return TargetPlace().Cursor;
}

void SetPrintArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    SettleConsole();
    UseConsole();
    const PrintRequest request{x, y, width, height};
    const bool whole = width <= 0 || height <= 0;
    {
        const BufferGuard guard;
        TargetPlace() = PrintPlace{request, whole ? GraphPoint{0, 0} : GraphPoint{x, y}};
    }
    // The cursor goes to the top-left of the part on the target.
    WithBuffer([&](HDC target) {
        const SIZE size = BufferSize(target);
        if (const std::optional<PrintBox> area = PrintAreaOnCanvas(request, size.cx, size.cy))
            TargetPlace().Cursor = GraphPoint{area->Left, area->Top};
    });
}

std::u8string ReadLine(std::int32_t maxLength) {
    const FailureScope scope("ReadLine");
    SettleConsole();
    UseConsole();
    if (ConsoleOwnsTyping())
        return Fail<std::u8string>(TypingCaptured);
    // The echo is on the canvas, where the typing is seen, whatever the target.
    const CanvasAsTarget canvas;
    CursorEcho echo(CanvasPlace(), RefreshNow);
    std::u8string line = EditTypedLine(maxLength, echo);
    echo.Leave(true);
    return line;
}
