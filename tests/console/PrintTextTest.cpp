// PrintText's pixels against its model: each case prints a text, then draws
// the expected picture on a fresh buffer with the same attributes: the area's
// rows in the colours its scrolls leave, and WriteText of each piece the model
// gives, at the place the later scrolls move it to, clipped to the area.
#include "Console.h"
#include "PrintLayout.h"
#include "TestSupport.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using graphtest::BufferPixels;
using graphtest::FreshBuffer;
using graphtest::SamePixels;

constexpr COLORREF Outside = 0x808080;
constexpr COLORREF Page = 0xFFFFFF;
// COLORREF holds blue in its third byte, so this is Rgb(0, 0, 128), the brush colour of the cases
// that scroll with a solid brush.
constexpr COLORREF Navy = 0x800000;
constexpr COLORREF Black = 0x000000;

// Measures the font selected in BufferDC, so it can be called only once the buffer is set up, not
// while the case tables are built.
std::int32_t LineHeight() {
    BufferGuard guard;
    TEXTMETRICW metrics{};
    GetTextMetricsW(GraphState.BufferDC, &metrics);
    return metrics.tmHeight + metrics.tmExternalLeading;
}

// What the model says a print leaves: the pieces at their final places, the
// colour of each row of the area, and the cursor.
struct Expectation {
    // Empty when the request misses the target or is too low for one line; pieces and rows are
    // then empty and the cursor stays as given.
    std::optional<PrintBox> area;
    std::vector<std::pair<std::u16string, GraphPoint>> pieces;
    std::vector<COLORREF> rows;
    GraphPoint cursor;
};

// The first call only asks for the length. The casts to wchar_t hold because both types are 16
// bits wide on Windows.
std::u16string Units(std::u8string_view text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(text.data()),
                                           static_cast<int>(text.size()), nullptr, 0);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(text.data()),
                        static_cast<int>(text.size()), reinterpret_cast<wchar_t*>(units.data()),
                        length);
    return units;
}

// The model on a target of that size; the canvas's font is the picture's too.
Expectation Model(std::u16string_view text, const PrintRequest& request, GraphPoint cursor,
                  COLORREF band, SIZE size = graphtest::BufferSize()) {
    BufferGuard guard;
    const HDC dc = GraphState.BufferDC;
    Expectation expected;
    expected.cursor = cursor;
    expected.area = PrintAreaOnCanvas(request, size.cx, size.cy);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const std::int32_t line = metrics.tmHeight + metrics.tmExternalLeading;
    if (!expected.area || !HasRoomForLine(*expected.area, line)) {
        expected.area.reset();
        return expected;
    }
    const PrintBox area = *expected.area;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    std::vector<std::int32_t> ends(text.size());
    std::vector<WORD> types(text.size());
    SIZE extent{};
    // With no fit pointer the maximum of 0 is ignored, so ends gets the running width at every
    // unit.
    GetTextExtentExPointW(dc, wide, static_cast<int>(text.size()), 0, nullptr, ends.data(),
                          &extent);
    GetStringTypeW(CT_CTYPE3, wide, static_cast<int>(text.size()), types.data());
    std::vector<bool> marks;
    for (const WORD type : types)
        marks.push_back((type & C3_NONSPACING) != 0);
    SIZE space{};
    GetTextExtentPoint32W(dc, L" ", 1, &space);
    // The steps are taken from PlanPrint as given, with tab stops eight spaces apart.
    // PrintLayoutTest.cpp checks PlanPrint itself; what is left to check here is the drawing.
    const PrintPlan plan = PlanPrint(Clusters(text, ends, marks), FitCursor(cursor, area, line),
                                     area, line, space.cx * 8);
    expected.cursor = plan.Cursor;
    expected.rows.assign(static_cast<std::size_t>(area.Bottom - area.Top), Page);
    // Counted in a first pass because a piece is moved by the scrolls that come after it, not by
    // those already done.
    std::size_t scrolls = 0;
    for (const PrintStep& step : plan.Steps)
        scrolls += step.What == PrintStep::Action::Scroll ? 1 : 0;
    std::size_t done = 0;
    for (const PrintStep& step : plan.Steps) {
        if (step.What == PrintStep::Action::Scroll) {
            ++done;
            auto& rows = expected.rows;
            // A scroll drops a line's worth of rows at the top and adds as many in the band colour
            // at the bottom. An area three lines and 5 rows high keeps two lines and 5 rows of
            // white after one scroll. The minimum bounds the erase to the rows there are.
            const std::size_t shift =
                std::min<std::size_t>(static_cast<std::size_t>(line), rows.size());
            rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(shift));
            rows.resize(rows.size() + shift, band);
            continue;
        }
        const std::int64_t y =
            std::int64_t{step.Y} - static_cast<std::int64_t>(scrolls - done) * line;
        // Leaves out a piece whose last row has moved above the area; one still partly inside is
        // kept and clipped when drawn.
        if (y + line > area.Top)
            expected.pieces.push_back({std::u16string(text.substr(step.First, step.Count)),
                                       GraphPoint{step.X, static_cast<std::int32_t>(y)}});
    }
    return expected;
}

// WriteText is given UTF-8, so the model's pieces are converted back. The plan keeps surrogate
// pairs whole, so no half pair gets here.
std::u8string Utf8Of(const std::u16string& units) {
    const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(units.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::u8string bytes(static_cast<std::size_t>(length), u8'\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(units.size()),
                        reinterpret_cast<char*>(bytes.data()), length, nullptr, nullptr);
    return bytes;
}

// The rows come first, or they would cover the text. The clip belongs to the DC and so outlasts
// the inner guard, which is released before WriteText is called; the pieces are then cut to the
// area.
void DrawExpected(const Expectation& expected) {
    if (!expected.area)
        return;
    const PrintBox& area = *expected.area;
    {
        BufferGuard guard;
        for (std::size_t row = 0; row < expected.rows.size(); ++row) {
            const HBRUSH brush = CreateSolidBrush(expected.rows[row]);
            const LONG y = area.Top + static_cast<LONG>(row);
            const RECT band{area.Left, y, area.Right, y + 1};
            FillRect(GraphState.BufferDC, &band, brush);
            DeleteObject(brush);
        }
        IntersectClipRect(GraphState.BufferDC, area.Left, area.Top, area.Right, area.Bottom);
    }
    for (const auto& [piece, at] : expected.pieces)
        WriteText(at.X, at.Y, Utf8Of(piece));
    BufferGuard guard;
    // Without this the clip would also cut whatever is drawn on BufferDC next.
    SelectClipRgn(GraphState.BufferDC, nullptr);
}

// A fresh grey canvas with a white area, its attributes, the print area and the cursor.
struct Setting {
    std::function<void()> attributes;
    // A function, not a value, because sizes come from LineHeight and TextWidth, and the case
    // table is built before there is a buffer to measure on.
    std::function<PrintRequest()> area;
    std::function<GraphPoint(const PrintRequest&)> cursor;
};

// Runs before the print and again before the expected drawing, so that both start from the same
// pixels, attributes and cursor.
void Prepare(const Setting& setting, const PrintRequest& request, GraphPoint cursor) {
    FreshBuffer(640, 480, Outside);
    {
        const SIZE size = graphtest::BufferSize();
        BufferGuard guard;
        if (const std::optional<PrintBox> area = PrintAreaOnCanvas(request, size.cx, size.cy)) {
            const HBRUSH brush = CreateSolidBrush(Page);
            const RECT rect{area->Left, area->Top, area->Right, area->Bottom};
            FillRect(GraphState.BufferDC, &rect, brush);
            DeleteObject(brush);
        }
    }
    if (setting.attributes)
        setting.attributes();
    // SetPrintArea moves the cursor to the area's top-left, so SetTextCursor has to follow it.
    SetPrintArea(request.X, request.Y, request.Width, request.Height);
    SetTextCursor(cursor.X, cursor.Y);
}

struct PrintCase {
    const char* name;
    Setting setting;
    std::u8string text;
    COLORREF band;
};

// extra adds pixel rows below the last whole line, so that the height need not be a multiple of
// the line height.
PrintRequest Lines(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t lines,
                   std::int32_t extra = 0) {
    return PrintRequest{x, y, width, lines * LineHeight() + extra};
}

GraphPoint TopLeft(const PrintRequest& request) {
    return GraphPoint{request.X, request.Y};
}

const PrintCase printCases[] = {
    {"WrapsAtTheAreaEdgeWithNewLineReturnAndTab",
     {nullptr,
      [] {
          return PrintRequest{40, 30, 150, 200};
      },
      TopLeft},
     u8"Hello, world! This wraps\tat\tthe edge\rX\nnext\tline\n\ttabbed far past the edge",
     Page},
    {"ScrollsOneLineAndFillsTheBandWithTheBackground",
     {[] { SetBrushColor(Rgb(0, 0, 128)); }, [] { return Lines(20, 20, 200, 3, 5); }, TopLeft},
     u8"one\ntwo\nthree\nfour",
     Navy},
    {"ScrollsSeveralLinesBehindAHollowBrushWithBlack",
     {[] {
          // The red font shows that the band's black does not come from the text colour.
          SetHollowBrush();
          SetFontColor(Rgb(255, 0, 0));
      },
      [] { return Lines(300, 100, 120, 3); }, TopLeft},
     u8"1\n2\n3\n4\n5 wraps at the edge\n6\n7",
     Black},
    {"Utf8WithASurrogatePairAndACombiningMarkAtTheWrap",
     {nullptr,
      [] {
          // Seven letters fill the first line exactly, so the surrogate pair is the first to wrap.
          return PrintRequest{10, 10, TextWidth(u8"abcdefg"), 200};
      },
      TopLeft},
     u8"abcdefg\U0001F600abcdefge\u0301x\u00EB\u65E5",
     Page},
    {"AnAreaOfOneCharacterScrolls",
     {nullptr, [] { return Lines(50, 50, TextWidth("W"), 3); }, TopLeft},
     u8"WWWWW",
     Page},
    {"ACharacterWiderThanTheAreaIsClippedOnALineOfItsOwn",
     {nullptr, [] { return Lines(50, 50, TextWidth("W") - 3, 4); }, TopLeft},
     u8"WiW",
     Page},
    {"AnAreaWiderThanTheCanvasWrapsAtTheCanvasEdge",
     {nullptr,
      [] {
          return PrintRequest{-100, -100, 5000, 5000};
      },
      [](const PrintRequest&) {
          // Leaves 80 pixels before the canvas's edge at 640, while the area as asked would run on
          // to 4900.
          return GraphPoint{560, 10};
      }},
     u8"past the canvas edge",
     Page},
    {"ACursorAtInt32MaxWrapsAndScrollsOnTheLastLine",
     {nullptr,
      [] {
          return PrintRequest{0, 0, INT32_MAX, INT32_MAX};
      },
      [](const PrintRequest&) {
          // Y is fitted to the last line but X stays, so the first glyph wraps, and that wrap
          // scrolls before anything is drawn.
          return GraphPoint{INT32_MAX, INT32_MAX};
      }},
     u8"edge",
     Page},
    {"ACursorAtInt32MinStartsAtTheTopLeft",
     {nullptr,
      [] {
          return PrintRequest{100, 100, 200, 100};
      },
      [](const PrintRequest&) {
          return GraphPoint{INT32_MIN, INT32_MIN};
      }},
     u8"top left",
     Page},
    {"AnAreaFromInt32MinEndsOffTheCanvasAndDrawsNothing",
     {nullptr,
      [] {
          // INT32_MIN + INT32_MAX is -1, so the area ends left of and above the canvas.
          return PrintRequest{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
      },
      TopLeft},
     u8"nothing",
     Page},
    {"AnAreaWithNoRoomForALineDrawsNothing",
     {nullptr,
      [] {
          return PrintRequest{10, 10, 300, LineHeight() - 1};
      },
      TopLeft},
     u8"nothing",
     Page},
};

// GoogleTest finds this by argument-dependent lookup and shows the name for a parameter; without
// it the struct's raw bytes would be shown.
void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class Print : public ::testing::TestWithParam<PrintCase> {};

TEST_P(Print, MatchesWriteTextOfTheModelsPieces) {
    const PrintCase& c = GetParam();
    FreshBuffer(640, 480, Outside);
    const PrintRequest request = c.setting.area();
    const GraphPoint cursor = c.setting.cursor(request);
    Prepare(c.setting, request, cursor);
    // Taken before PrintText, which moves the cursor. The model starts from the cursor the library
    // holds and measures with the attributes Prepare has set.
    const Expectation expected = Model(Units(c.text), request, TextCursor(), c.band);
    PrintText(c.text);
    const std::vector<std::uint32_t> printed = BufferPixels();
    const GraphPoint after = TextCursor();
    EXPECT_EQ(after.X, expected.cursor.X);
    EXPECT_EQ(after.Y, expected.cursor.Y);

    // The printed pixels and cursor are already copied out, so the buffer can be set up afresh for
    // the expected drawing.
    Prepare(c.setting, request, cursor);
    DrawExpected(expected);
    EXPECT_TRUE(SamePixels(printed, BufferPixels(), 640));
    if (!expected.area) {
        Prepare(c.setting, request, cursor);
        EXPECT_TRUE(SamePixels(printed, BufferPixels(), 640)) << "drew with no line to draw on";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Print, ::testing::ValuesIn(printCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Print, AnsiBytesThatAreNotUtf8AreTheirCodePageCharacters) {
    FreshBuffer(640, 480, Page);
    // 0xE9 opens a three-byte sequence, the space breaks it, and the byte falls to the ANSI code
    // page; 0xC3 0xAB is well formed and gives U+00EB. The expected text needs a code page with
    // U+00E9 at 0xE9, such as 1252.
    PrintText(std::string_view("caf\xE9 \xC3\xAB"));
    const std::vector<std::uint32_t> printed = BufferPixels();
    FreshBuffer(640, 480, Page);
    WriteText(0, 0, u8"caf\u00E9 \u00EB");
    EXPECT_TRUE(SamePixels(printed, BufferPixels(), 640));
}

TEST(Print, ClearGraphAndSetPrintAreaMoveTheCursorToTheAreasTopLeft) {
    SetPrintArea(30, 40, 100, 100);
    EXPECT_EQ(TextCursor().X, 30);
    EXPECT_EQ(TextCursor().Y, 40);
    PrintText("abc\ndef");
    EXPECT_NE(TextCursor().Y, 40);
    // Clearing keeps the print area: the cursor goes back to 30, 40 and not to the canvas's
    // corner.
    ClearGraph(Page);
    EXPECT_EQ(TextCursor().X, 30);
    EXPECT_EQ(TextCursor().Y, 40);
    SetPrintArea(-20, -20, 100, 100);
    EXPECT_EQ(TextCursor().X, 0) << "the cursor goes to the top-left of the part on the canvas";
    EXPECT_EQ(TextCursor().Y, 0);
}

TEST(Print, TheWholeCanvasAreaFollowsTheCanvasSize) {
    FreshBuffer(200, 100, Page);
    // Only 10 pixels are left on the line, so the three letters cannot all fit and exactly one
    // wrap is expected.
    SetTextCursor(190, 0);
    PrintText("abc");
    EXPECT_EQ(TextCursor().Y, LineHeight()) << "no wrap at the 200-pixel edge";
}

// On a picture: the same model, and the expected picture composed by WriteText
// of the pieces on a picture that starts with the rows' colours, taken inside
// the area only.
constexpr SIZE PictureSize{240, 160};

struct PictureCase {
    const char* name;
    std::function<void()> attributes;
    std::optional<PrintRequest> area; // none: the picture's default
    std::u8string text;
    // Behind a hollow brush this is GraphNoColor, where the same scroll on the canvas leaves
    // black.
    GraphColor band;
};

// A zero width or height in an area is filled in by PictureRequest, once the font can be measured.
const PictureCase pictureCases[] = {
    {"TheWholePictureFromItsTopLeftByDefault", nullptr, std::nullopt,
     u8"Hello on a picture, wrapping\tat\tits own edge\rX\nnext line", Page},
    {"ScrollsWithTheBackgroundBehindASolidBrush", [] { SetBrushColor(Rgb(0, 0, 128)); },
     PrintRequest{20, 10, 150, 0}, u8"one\ntwo\nthree\nfour", Navy},
    {"ScrollsWithNoColourBehindAHollowBrush",
     [] {
         SetHollowBrush();
         SetFontColor(Rgb(255, 0, 0));
     },
     PrintRequest{30, 20, 100, 0}, u8"1\n2\n3 wraps at the edge\n4\n5", GraphNoColor},
    {"ACharacterWiderThanTheAreaIsClippedToIt", nullptr, PrintRequest{50, 50, 0, 0}, u8"WiW", Page},
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

// The request with a zero width or height made a few lines, and the character case's width.
PrintRequest PictureRequest(const PictureCase& c) {
    if (!c.area)
        return PrintRequest{0, 0, 0, 0};
    PrintRequest request = *c.area;
    if (request.Width == 0)
        request.Width = TextWidth("W") - 3;
    request.Height = 3 * LineHeight() + 5;
    return request;
}

// A picture grey outside the area and white inside it, or with rows' colours.
GraphPicture StartPicture(const std::optional<PrintBox>& area,
                          const std::vector<COLORREF>& rows = {}) {
    GraphPicture start{PictureSize.cx, PictureSize.cy,
                       std::vector<GraphColor>(static_cast<std::size_t>(PictureSize.cx) *
                                                   static_cast<std::size_t>(PictureSize.cy),
                                               Outside)};
    if (!area)
        return start;
    // rows, when given, needs an entry for each row of the area, since it is indexed from the
    // area's top.
    for (std::int32_t y = area->Top; y < area->Bottom; ++y)
        for (std::int32_t x = area->Left; x < area->Right; ++x)
            start.Pixels[static_cast<std::size_t>(y) * PictureSize.cx + x] =
                rows.empty() ? Page : rows[static_cast<std::size_t>(y - area->Top)];
    return start;
}

class PrintOnPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PrintOnPicture, MatchesWriteTextOfTheModelsPiecesOnAPicture) {
    const PictureCase& c = GetParam();
    FreshBuffer(640, 480, Outside);
    if (c.attributes)
        c.attributes();
    const PrintRequest request = PictureRequest(c);
    // Dereferenced further down without a check, so a case's area has to overlap the picture.
    const std::optional<PrintBox> area = PrintAreaOnCanvas(request, PictureSize.cx, PictureSize.cy);
    ASSERT_TRUE(BeginPicture(StartPicture(area)));
    EXPECT_EQ(TextCursor().X, 0) << "a picture's cursor starts at its top-left";
    EXPECT_EQ(TextCursor().Y, 0);
    if (c.area)
        SetPrintArea(request.X, request.Y, request.Width, request.Height);
    const Expectation expected = Model(Units(c.text), request, TextCursor(), c.band, PictureSize);
    PrintText(c.text);
    // Read before EndPicture, after which TextCursor gives the canvas's cursor again.
    const GraphPoint after = TextCursor();
    const GraphPicture printed = EndPicture();
    EXPECT_EQ(after.X, expected.cursor.X);
    EXPECT_EQ(after.Y, expected.cursor.Y);

    ASSERT_TRUE(BeginPicture(StartPicture(area, expected.rows)));
    for (const auto& [piece, at] : expected.pieces)
        WriteText(at.X, at.Y, Utf8Of(piece));
    const GraphPicture composed = EndPicture();
    const GraphPicture outside = StartPicture(area);
    // No clip is set while composing, so a piece wider than the area may spill out of it. Only
    // pixels inside the area are taken from composed, the rest from an untouched start, which also
    // checks that PrintText stayed inside.
    std::vector<GraphColor> wanted = outside.Pixels;
    for (std::int32_t y = area->Top; y < area->Bottom; ++y)
        for (std::int32_t x = area->Left; x < area->Right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * PictureSize.cx + x;
            wanted[i] = composed.Pixels[i];
        }
    EXPECT_EQ(printed.Pixels, wanted);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintOnPicture, ::testing::ValuesIn(pictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrintOnPicture, LeavesTheCanvasCursorAndAreaAsTheyWere) {
    // Prints the same canvas text with and without a picture in between. Each run starts from a
    // fresh buffer and sets its own area, so the picture is the only difference.
    const auto printOnCanvas = [](bool picture) {
        FreshBuffer(640, 480, Page);
        SetPrintArea(20, 30, 120, 3 * LineHeight());
        PrintText("before\n");
        if (picture) {
            EXPECT_TRUE(BeginPicture(100, 100));
            // The picture gets an area, cursor and text unlike the canvas's, so that a leak into
            // the canvas would change its cursor or pixels.
            SetPrintArea(5, 5, 60, 60);
            SetTextCursor(10, 40);
            PrintText("on the picture\n\n\n\n");
            ClearGraph(Page);
            EndPicture();
        }
        // Taken before the last print, to compare where the canvas goes on; the pixels are taken
        // after it, so the area's wrapping and scrolling count too.
        const GraphPoint cursor = TextCursor();
        PrintText("after, wrapping and scrolling in the canvas's area\n");
        return std::pair{cursor, BufferPixels()};
    };
    const auto [plainCursor, plain] = printOnCanvas(false);
    const auto [cursor, pixels] = printOnCanvas(true);
    EXPECT_EQ(cursor.X, plainCursor.X);
    EXPECT_EQ(cursor.Y, plainCursor.Y);
    EXPECT_TRUE(SamePixels(pixels, plain, 640));
}

} // namespace
