// Pen and brush attributes: what each change keeps, what it resets, how the
// background follows the brush, and that replaced objects are released.
#include "DrawingSupport.h"

namespace {

using namespace drawingtest;
using graphtest::BufferMatches;
using graphtest::BufferPixel;
using graphtest::FreshBuffer;
using graphtest::ReferenceDC;

// This row lies below the probe rectangle and ellipse and above the text, so its pixels come from
// the line and the canvas alone.
constexpr int ProbeLineY = 300;

// Pairs library calls with the direct GDI calls that must leave a second device context in the
// same state. The functions are plain pointers, so the lambdas cannot capture anything.
struct AttributeCase {
    const char* name;
    // Raw set-up done on both the buffer and the reference first, if any.
    void (*prepare)(HDC);
    void (*library)();
    // The attributes the library calls must have produced, made directly.
    void (*reference)(HDC);
    // Colour expected in the gaps of the dashed probe line, if it is dashed.
    COLORREF gap;
};

// The expected gap colour tells the background rules apart: White is the untouched opaque
// background, Yellow an opaque one that followed the brush, and Grey the bare canvas seen through
// a transparent one. CLR_INVALID marks a line without dashes and skips the pixel count.
const AttributeCase attributeCases[] = {
    {"PenColourOnFreshBufferKeepsDefaultWidth", nullptr, [] { SetPenColor(Red); },
     [](HDC dc) { Use(dc, Pen(PS_SOLID, DefaultPenWidth(), Red)); }, CLR_INVALID},
    {"PenStyleKeepsColour", nullptr,
     [] {
         SetPenColor(Blue);
         SetPenStyle(PS_DASH);
     },
     [](HDC dc) { Use(dc, Pen(PS_DASH, 1, Blue)); }, graphtest::White},
    {"PenStyleResetsWidthToOne", [](HDC dc) { Use(dc, Pen(PS_SOLID, 5, Green)); },
     [] { SetPenStyle(PS_SOLID); }, [](HDC dc) { Use(dc, Pen(PS_SOLID, 1, Green)); }, CLR_INVALID},
    {"PenColourKeepsWidth", [](HDC dc) { Use(dc, Pen(PS_SOLID, 5, Green)); },
     [] { SetPenColor(Red); }, [](HDC dc) { Use(dc, Pen(PS_SOLID, 5, Red)); }, CLR_INVALID},
    {"PenColourKeepsStyle", [](HDC dc) { Use(dc, Pen(PS_DASHDOT, 1, Green)); },
     [] { SetPenColor(Red); }, [](HDC dc) { Use(dc, Pen(PS_DASHDOT, 1, Red)); }, graphtest::White},
    {"SolidBrushColourSetsBackground", nullptr,
     [] {
         // Going hollow first makes the background transparent, so SetSolidBrush has to bring the
         // opaque mode back. The reference never leaves that mode.
         SetHollowBrush();
         SetSolidBrush();
         SetBrushColor(Yellow);
     },
     [](HDC dc) {
         Use(dc, Brush(BS_SOLID, Yellow));
         SetBkColor(dc, Yellow);
     },
     CLR_INVALID},
    {"HollowBrushColourFillsNothingButSetsBackground", nullptr,
     [] {
         SetHollowBrush();
         SetBrushColor(Green);
     },
     [](HDC dc) {
         Use(dc, Brush(BS_NULL, Green));
         SetBkMode(dc, TRANSPARENT);
         SetBkColor(dc, Green);
     },
     CLR_INVALID},
    {"DashGapsShowBackgroundWhenOpaque", nullptr,
     [] {
         SetBrushColor(Yellow);
         SetPenStyle(PS_DASH);
     },
     [](HDC dc) {
         Use(dc, Brush(BS_SOLID, Yellow));
         SetBkColor(dc, Yellow);
         Use(dc, Pen(PS_DASH, 1, Black));
     },
     Yellow},
    {"DashGapsShowNothingWhenTransparent", nullptr,
     [] {
         // The yellow background colour remains set after the brush turns hollow, but the
         // transparent mode keeps it out of the gaps.
         SetBrushColor(Yellow);
         SetHollowBrush();
         SetPenStyle(PS_DASH);
     },
     [](HDC dc) {
         Use(dc, Brush(BS_NULL, Yellow));
         SetBkColor(dc, Yellow);
         SetBkMode(dc, TRANSPARENT);
         Use(dc, Pen(PS_DASH, 1, Black));
     },
     Grey},
    {"ResizeBringsBackDefaults", nullptr,
     [] {
         SetPenColor(Red);
         SetPenStyle(PS_DOT);
         SetBrushColor(Green);
         SetHollowBrush();
         // A new buffer comes after the changes, and the reference does nothing at all, so any
         // attribute carried over shows as a difference.
         FreshBuffer(640, 480, Grey);
     },
     [](HDC) {}, CLR_INVALID},
};

// GoogleTest finds this by overload and prints the name; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const AttributeCase& c, std::ostream* out) {
    *out << c.name;
}

class Attributes : public ::testing::TestWithParam<AttributeCase> {
  protected:
    // Buffer and reference start with the same size and colour, so a difference can come only from
    // the case. Grey also keeps bare canvas distinct from a white background.
    void SetUp() override { FreshBuffer(640, 480, Grey); }

    ReferenceDC reference{640, 480, Grey};
};

// Fill, outline, dashes and the text box all show in one probe picture.
TEST_P(Attributes, MatchDirectlyMadeObjects) {
    const AttributeCase& c = GetParam();
    if (c.prepare) {
        {
            // The guard covers only the raw use of BufferDC and is gone before the library's own
            // calls below.
            BufferGuard guard;
            c.prepare(GraphState.BufferDC);
        }
        c.prepare(reference.dc());
    }
    c.library();
    c.reference(reference.dc());

    // Both states are read before anything is drawn, so a wrong attribute is reported by itself
    // and not just as a differing picture.
    const DcState actual = BufferState();
    const DcState expected = ReadState(reference.dc());
    EXPECT_EQ(actual.pen.lopnStyle, expected.pen.lopnStyle);
    EXPECT_EQ(actual.pen.lopnWidth.x, expected.pen.lopnWidth.x);
    EXPECT_EQ(actual.pen.lopnColor, expected.pen.lopnColor);
    EXPECT_EQ(actual.brush.lbStyle, expected.brush.lbStyle);
    // What the platform reports as a hollow brush's colour is its own affair.
    if (expected.brush.lbStyle == BS_SOLID) {
        EXPECT_EQ(actual.brush.lbColor, expected.brush.lbColor);
    }
    EXPECT_EQ(actual.backgroundMode, expected.backgroundMode);
    EXPECT_EQ(actual.backgroundColour, expected.backgroundColour);
    EXPECT_EQ(actual.textColour, expected.textColour);

    DrawRectangle(20, 20, 300, 200);
    DrawEllipse(450, 150, 100, 80);
    DrawLine(0, ProbeLineY, 640, ProbeLineY);
    WriteText(20, 400, "Probe");
    const HDC dc = reference.dc();
    Rectangle(dc, 20, 20, 300, 200);
    // DrawEllipse takes a centre and radii where GDI takes a box: 450 - 100 = 350, 150 - 80 = 70,
    // 450 + 100 = 550 and 150 + 80 = 230.
    Ellipse(dc, 350, 70, 550, 230);
    MoveToEx(dc, 0, ProbeLineY, nullptr);
    LineTo(dc, 640, ProbeLineY);
    TextOutA(dc, 20, 400, "Probe", 5);
    EXPECT_TRUE(BufferMatches(dc));

    if (c.gap != CLR_INVALID) {
        int dashes = 0, gaps = 0, others = 0;
        // A GDI line leaves out its end point, so the line to 640 fills exactly the columns 0 to
        // 639 counted here. Each pixel must be pen or gap, and a third colour means a wrong
        // background.
        for (int x = 0; x < 640; ++x) {
            const COLORREF pixel = BufferPixel(x, ProbeLineY);
            if (pixel == actual.pen.lopnColor)
                ++dashes;
            else if (pixel == c.gap)
                ++gaps;
            else
                ++others;
        }
        EXPECT_GT(dashes, 0);
        EXPECT_GT(gaps, 0);
        EXPECT_EQ(others, 0);
    }
}

// The case name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, Attributes, ::testing::ValuesIn(attributeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One setter and the kind of object it replaces. The type picks the buffer's current object and is
// also what GetObjectType must report for the new one.
struct ReplaceCase {
    const char* name;
    UINT type;
    // Makes the current object one of the library's own, not a stock one.
    void (*before)();
    void (*change)();
};

// A hollow brush is the platform's stock null brush, so only the solid brush
// that a hollow one replaces can show the deletion.
const ReplaceCase replaceCases[] = {
    {"SetPenStyle", OBJ_PEN, [] { SetPenStyle(PS_DOT); }, [] { SetPenStyle(PS_DASH); }},
    {"SetPenColor", OBJ_PEN, [] { SetPenColor(Red); }, [] { SetPenColor(Blue); }},
    {"SetSolidBrush", OBJ_BRUSH, [] { SetBrushColor(Green); }, [] { SetSolidBrush(); }},
    {"SetHollowBrush", OBJ_BRUSH, [] { SetSolidBrush(); }, [] { SetHollowBrush(); }},
    {"SetBrushColor", OBJ_BRUSH, [] { SetSolidBrush(); }, [] { SetBrushColor(Green); }},
    {"SelectFont", OBJ_FONT, [] { SelectFont("Arial", 14, 400, false, false, false, 0); },
     [] { SelectFont("Arial", 14, 400, false, false, false, 0); }},
};

// Takes the handle in use, makes the change and asks GDI about the old handle, for which
// GetObjectType returns 0 once the object is gone.
TEST(ReplacedObjects, AreDeleted) {
    FreshBuffer();
    for (const ReplaceCase& c : replaceCases) {
        SCOPED_TRACE(c.name);
        c.before();
        const HGDIOBJ old = BufferObject(c.type);
        // DeleteObject leaves stock objects alive, so the old handle must be one the library made
        // or the last check would prove nothing.
        ASSERT_NE(old, GetStockObject(c.type == OBJ_PEN     ? BLACK_PEN
                                      : c.type == OBJ_BRUSH ? WHITE_BRUSH
                                                            : SYSTEM_FONT));
        c.change();
        const HGDIOBJ current = BufferObject(c.type);
        EXPECT_NE(current, old);
        EXPECT_EQ(GetObjectType(current), c.type);
        // GDI does not delete a pen or brush that is still selected, so the replacement has to be
        // selected before the old object is released.
        EXPECT_EQ(GetObjectType(old), 0u);
    }
}

// Without the deletions the process would run out of GDI handles long before
// the end, and the last changes would silently fail.
TEST(ReplacedObjects, ManyChangesInARowStillDrawRight) {
    FreshBuffer();
    constexpr int Changes = 100000;
    for (int i = 0; i < Changes; ++i) {
        // Stays below 100000, well within the 24 bits of a colour, so each pass that sets a colour
        // uses one not used before for that object.
        const auto unique = static_cast<COLORREF>(i);
        switch (i % 5) {
        case 0:
            SetPenColor(unique);
            break;
        case 1:
            SetPenStyle(PS_DASH);
            break;
        case 2:
            SetHollowBrush();
            break;
        case 3:
            SetSolidBrush();
            break;
        default:
            SetBrushColor(0xFFFFFF - unique);
            break;
        }
    }
    for (int i = 0; i < Changes; ++i)
        SelectFont(i % 2 ? "Arial" : "Courier New", 10 + i % 30, i % 2 ? 700 : 400, false, false,
                   false, 0);
    // A request the loop never made, so a stuck earlier font cannot pass.
    SelectFont("Arial", 24, 400, true, false, false, 0);

    DrawRectangle(20, 20, 300, 200);
    DrawChord(400, 200, 100, 80, 0, Pi);
    WriteText(20, 300, "Abracadabra");

    ReferenceDC reference;
    const HDC dc = reference.dc();
    // The last pass with i % 5 == 0 is 99995, which sets the pen colour, and the last of all is
    // 99999, which sets the brush colour. The passes between them set the dash again, then hollow,
    // then solid, so the end state is a dashed pen and a solid brush on an opaque background.
    const COLORREF lastPen = Changes - 5;
    const COLORREF lastBrush = 0xFFFFFF - (Changes - 1);
    Use(dc, Pen(PS_DASH, 1, lastPen));
    Use(dc, Brush(BS_SOLID, lastBrush));
    SetBkColor(dc, lastBrush);
    LOGFONTA font{};
    // A positive height asks for a cell 24 high; a negative one would measure the characters
    // without their internal leading and give other glyphs.
    font.lfHeight = 24;
    font.lfWeight = 400;
    font.lfItalic = 1;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = PROOF_QUALITY;
    lstrcpyA(font.lfFaceName, "Arial");
    Use(dc, CreateFontIndirectA(&font));
    Rectangle(dc, 20, 20, 300, 200);
    // Centre (400, 200) with radii 100 and 80 gives the box 300, 120, 500, 280. Angle 0 is the
    // point (500, 200) and Pi is (300, 200).
    Chord(dc, 300, 120, 500, 280, 500, 200, 300, 200);
    TextOutA(dc, 20, 300, "Abracadabra", 11);
    EXPECT_TRUE(BufferMatches(dc));
}

} // namespace

namespace {

using namespace drawingtest;
using graphtest::BufferMatches;
using graphtest::FreshBuffer;
using graphtest::ReferenceDC;

// What a pen of either kind says of itself.
struct PenFacts {
    DWORD type;
    DWORD style;
    DWORD width;
    COLORREF colour;
};

// Plain and extended pens are described by different records, so the object type decides which one
// to read. One EXTLOGPEN is large enough because the pens here use predefined dash styles, which
// add no style entries. For an extended pen the style also carries the geometric, end cap and join
// bits, so comparing it checks those too.
PenFacts Facts(HGDIOBJ pen) {
    if (GetObjectType(pen) == OBJ_EXTPEN) {
        EXTLOGPEN record{};
        GetObjectA(pen, sizeof(record), &record);
        return {OBJ_EXTPEN, record.elpPenStyle, record.elpWidth, record.elpColor};
    }
    LOGPEN record{};
    GetObjectA(pen, sizeof(record), &record);
    return {OBJ_PEN, record.lopnStyle, static_cast<DWORD>(record.lopnWidth.x), record.lopnColor};
}

// Builds a geometric pen, because an extended cosmetic pen must be 1 wide and CreatePen gives up
// the dashes of a wider one. ExtCreatePen takes its colour from a brush record.
HPEN WidePen(DWORD style, DWORD width, COLORREF colour) {
    const LOGBRUSH brush{BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | style | PS_ENDCAP_ROUND | PS_JOIN_ROUND, width, &brush, 0,
                        nullptr);
}

struct PenWidthCase {
    const char* name;
    void (*library)();
    // The platform pen the calls must have made.
    HPEN (*reference)();
};

// A width above 1 needs an extended pen, and 1 or less gives the plain pen of width 1. A change of
// width or colour keeps the other attributes, while a change of style goes back to width 1.
const PenWidthCase penWidthCases[] = {
    {"WideSolid",
     [] {
         SetPenColor(Red);
         SetPenWidth(7);
     },
     [] { return WidePen(PS_SOLID, 7, Red); }},
    {"WideDashStaysDashed",
     [] {
         SetPenStyle(PS_DASH);
         SetPenColor(Blue);
         SetPenWidth(5);
     },
     [] { return WidePen(PS_DASH, 5, Blue); }},
    {"ColourOfAWidePenKeepsItsWidthStyleEndsAndJoins",
     [] {
         // The colour comes last, so it has to be applied to an extended pen, and making the new
         // one as a plain pen would lose the dots.
         SetPenStyle(PS_DOT);
         SetPenWidth(4);
         SetPenColor(Green);
     },
     [] { return WidePen(PS_DOT, 4, Green); }},
    {"WidthAgainKeepsStyleAndColour",
     [] {
         SetPenStyle(PS_DASHDOT);
         SetPenColor(Red);
         // The second width change must read style and colour from an extended pen, where the
         // first read them from a plain one.
         SetPenWidth(3);
         SetPenWidth(9);
     },
     [] { return WidePen(PS_DASHDOT, 9, Red); }},
    {"StyleAfterWidthAndColourIsCosmeticInThatColour",
     [] {
         SetPenColor(Red);
         SetPenWidth(6);
         // Blue is set on the wide pen, so the style change that follows must take its colour from
         // an extended pen and not fall back to Red.
         SetPenColor(Blue);
         SetPenStyle(PS_DOT);
     },
     [] { return Pen(PS_DOT, 1, Blue); }},
    {"WidthOneIsTheCosmeticPen",
     [] {
         SetPenStyle(PS_DASH);
         SetPenColor(Red);
         // The dash and the colour have to survive the way through an extended pen and back to a
         // plain one.
         SetPenWidth(8);
         SetPenWidth(1);
     },
     [] { return Pen(PS_DASH, 1, Red); }},
    {"WidthBelowOneIsOne",
     [] {
         SetPenColor(Green);
         SetPenWidth(5);
         SetPenWidth(0);
     },
     [] { return Pen(PS_SOLID, 1, Green); }},
    {"NegativeWidthIsOne",
     [] {
         SetPenStyle(PS_DOT);
         // Must be raised to 1 while still signed: as a DWORD it would be a width of 2147483648.
         SetPenWidth(INT32_MIN);
     },
     [] { return Pen(PS_DOT, 1, Black); }},
};

void PrintTo(const PenWidthCase& c, std::ostream* out) {
    *out << c.name;
}

class PenWidth : public ::testing::TestWithParam<PenWidthCase> {
  protected:
    void SetUp() override { FreshBuffer(640, 480, Grey); }

    ReferenceDC reference{640, 480, Grey};
};

// Lines at every slope, a polyline with sharp turns, outlines and a pie show
// the width, the dashes, the round ends and the joins.
TEST_P(PenWidth, DrawsAsThePlatformPen) {
    const PenWidthCase& c = GetParam();
    c.library();
    Use(reference.dc(), c.reference());

    // Compares the pens before drawing, so that a wrong kind, style or width is named even if the
    // pictures happen to match.
    const PenFacts actual = Facts(BufferObject(OBJ_PEN));
    const PenFacts expected = Facts(GetCurrentObject(reference.dc(), OBJ_PEN));
    EXPECT_EQ(actual.type, expected.type);
    EXPECT_EQ(actual.style, expected.style);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.colour, expected.colour);

    DrawLine(20, 20, 300, 20);
    DrawLine(20, 40, 300, 200);
    DrawLine(320, 20, 330, 460);
    DrawPolyline({{360, 40}, {600, 60}, {380, 120}, {620, 200}});
    DrawRectangle(40, 240, 300, 440);
    DrawEllipse(480, 340, 120, 80);
    DrawPie(170, 340, 60, 60, 0, HalfPi);
    const HDC dc = reference.dc();
    const POINT turns[] = {{360, 40}, {600, 60}, {380, 120}, {620, 200}};
    MoveToEx(dc, 20, 20, nullptr);
    LineTo(dc, 300, 20);
    MoveToEx(dc, 20, 40, nullptr);
    LineTo(dc, 300, 200);
    MoveToEx(dc, 320, 20, nullptr);
    LineTo(dc, 330, 460);
    MoveToEx(dc, 0, 0, nullptr);
    Polyline(dc, turns, 4);
    Rectangle(dc, 40, 240, 300, 440);
    // Centre (480, 340) with radii 120 and 80 gives 360, 260, 600, 420.
    Ellipse(dc, 360, 260, 600, 420);
    // Centre (170, 340) with radius 60 gives the box 110, 280, 230, 400. The pie runs from angle 0
    // at (230, 340) to HalfPi at (170, 280), above the centre.
    Pie(dc, 110, 280, 230, 400, 230, 340, 170, 280);
    EXPECT_TRUE(BufferMatches(dc));
}

INSTANTIATE_TEST_SUITE_P(Cases, PenWidth, ::testing::ValuesIn(penWidthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A dashed pen wider than 1 keeps gaps of the background along its line,
// where CreatePen would have drawn it solid.
TEST(PenWidth, WideDashedLineHasGaps) {
    FreshBuffer(640, 480, Grey);
    SetBrushColor(Yellow);
    SetPenStyle(PS_DASH);
    SetPenColor(Red);
    SetPenWidth(5);
    DrawLine(10, 100, 630, 100);
    int dashes = 0, gaps = 0;
    // Starts and stops 10 pixels inside the line, clear of its round ends. Each of the 600 pixels
    // counts as dash or gap, so a solid line would give 600 and 0.
    for (int x = 20; x < 620; ++x) {
        const COLORREF pixel = graphtest::BufferPixel(x, 100);
        dashes += pixel == Red;
        gaps += pixel != Red;
    }
    EXPECT_GT(dashes, 100);
    EXPECT_GT(gaps, 100);
}

TEST(PenWidth, ReplacedPensOfBothKindsAreDeleted) {
    FreshBuffer();
    // Makes the first pen one of the library's own, as a stock pen would survive its replacement.
    SetPenColor(Red);
    // The steps go from plain to extended, back to plain, to extended again, and from extended to
    // extended. Asking for 9 twice shows that an unchanged width still replaces the pen and frees
    // the old one.
    for (const std::int32_t width : {6, 1, 9, 9}) {
        const HGDIOBJ old = BufferObject(OBJ_PEN);
        SetPenWidth(width);
        EXPECT_EQ(GetObjectType(old), 0u) << "width " << width;
        EXPECT_EQ(GetObjectType(BufferObject(OBJ_PEN)),
                  static_cast<DWORD>(width > 1 ? OBJ_EXTPEN : OBJ_PEN));
    }
}

} // namespace
