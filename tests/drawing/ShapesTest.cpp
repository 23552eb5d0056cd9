// Every shape operation against the platform call it stands for, drawn on a
// reference device context with the coordinates worked out by hand.
#include "DrawingSupport.h"

#include <climits>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using namespace drawingtest;
using graphtest::BufferMatches;
using graphtest::FreshBuffer;
using graphtest::Pixels;
using graphtest::ReferenceDC;
using graphtest::White;

// Comparisons with NaN come out false, so a range check written as "too small or too large" would
// let it through; the tables therefore pass it as an angle of its own, and in the pies with the
// sign flipped too.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

// One library drawing next to the platform call it has to equal. Both members are plain function
// pointers, so the lambdas in the tables cannot capture anything: draw works on the global buffer,
// and reference gets its device context as the argument.
struct ShapeCase {
    const char* name;
    void (*draw)();
    // The platform call on the reference, with literal coordinates.
    void (*reference)(HDC);
    // False where nothing may appear; guards the other cases against a
    // reference that happens to draw nothing too.
    bool visible;
};

// Boxes and end points are worked out from centre, radii and angles. DrawEllipse(200, 350, 40, 60)
// gives 200-40, 350-60, 200+40, 350+60, that is 160, 290, 240, 410. Angles turn anticlockwise from
// the right while y grows downward, so on the circle of radius 480 about (0, 480) angle 0 is (480,
// 480) and HalfPi is (0, 0). In the tiny arc, 0.001 radians at radius 100 moves the end by a tenth
// of a pixel, so both ends become (200, 100), which the platform draws as a whole ellipse.
const ShapeCase shapeCases[] = {
    {"Pixels",
     [] {
         DrawPixel(10, 20, Red);
         DrawPixel(0, 0, Magenta);
         DrawPixel(639, 479, Blue);
     },
     [](HDC dc) {
         SetPixel(dc, 10, 20, Red);
         SetPixel(dc, 0, 0, Magenta);
         SetPixel(dc, 639, 479, Blue);
     },
     true},
    {"PixelOutsideBuffer",
     [] {
         // The last column is 639 and the last row 479, so 640 and 480 are the first coordinates
         // outside.
         DrawPixel(640, 0, Red);
         DrawPixel(0, 480, Red);
         DrawPixel(-1, 10, Red);
         DrawPixel(INT32_MAX, INT32_MIN, Red);
     },
     [](HDC) {}, false},
    {"Line", [] { DrawLine(0, 0, 640, 480); },
     [](HDC dc) {
         // LineTo starts from the current position, which has to be set first. It leaves out its
         // end point, here (640, 480), which lies outside the buffer, so the line still reaches
         // the corner pixel (639, 479).
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 640, 480);
     },
     true},
    {"Circle", [] { DrawCircle(100, 100, 50); }, [](HDC dc) { Ellipse(dc, 50, 50, 150, 150); },
     true},
    {"Ellipse", [] { DrawEllipse(200, 350, 40, 60); },
     [](HDC dc) { Ellipse(dc, 160, 290, 240, 410); }, true},
    {"Rectangle", [] { DrawRectangle(300, 30, 500, 140); },
     [](HDC dc) { Rectangle(dc, 300, 30, 500, 140); }, true},
    {"RoundRect", [] { DrawRoundRect(445, 178, 590, 289, 30, 45); },
     [](HDC dc) { RoundRect(dc, 445, 178, 590, 289, 30, 45); }, true},
    {"QuarterArcToTopLeftCorner", [] { DrawArc(0, 480, 480, 480, 0, HalfPi); },
     [](HDC dc) { Arc(dc, -480, 0, 480, 960, 480, 480, 0, 0); }, true},
    {"ReversedAnglesGiveOtherThreeQuarters", [] { DrawArc(0, 480, 480, 480, HalfPi, 0); },
     [](HDC dc) { Arc(dc, -480, 0, 480, 960, 0, 0, 480, 480); }, true},
    {"ThreeQuarterChord", [] { DrawChord(200, 100, 50, 50, Pi, HalfPi); },
     [](HDC dc) { Chord(dc, 150, 50, 250, 150, 150, 100, 200, 50); }, true},
    {"TinyArcDrawsWholeCircle", [] { DrawArc(100, 100, 100, 100, 0, 0.001f); },
     [](HDC dc) { Arc(dc, 0, 0, 200, 200, 200, 100, 200, 100); }, true},
    // Wrapped 32-bit corners would make a huge box across the buffer.
    {"EllipseBoxOverflowDrawsNothing", [] { DrawEllipse(INT32_MAX, 240, 2, 200); }, [](HDC) {},
     false},
    {"CircleBoxOverflowDrawsNothing", [] { DrawCircle(INT32_MIN + 10, 240, 400); }, [](HDC) {},
     false},
    {"ArcBoxOverflowDrawsNothing", [] { DrawArc(320, INT32_MAX - 5, 100, 100, 0, Pi); }, [](HDC) {},
     false},
    // An unusable angle converted anyway would give some arbitrary end point.
    {"NaNAngleDrawsNothing", [] { DrawArc(100, 100, 50, 50, NaN, 1.0f); }, [](HDC) {}, false},
    {"InfiniteAngleDrawsNothing", [] { DrawChord(100, 100, 50, 50, 0, -Infinity); }, [](HDC) {},
     false},
    {"HugeAngleDrawsNothing", [] { DrawChord(100, 100, 50, 50, 1e30f, 0); }, [](HDC) {}, false},
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter;
// without it a failure would list the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

// Every case draws with a blue dashed pen and a green brush, so wrong start
// points show in the dash pattern and fills and gaps show their colour.
class ShapeDrawing : public ::testing::TestWithParam<ShapeCase> {
  protected:
    // Brings buffer and reference to the same pen, brush and background colour. A case that
    // changes one of these on the buffer has to make the same change in its reference function, or
    // the comparison fails for a reason unrelated to the shape.
    void SetUp() override {
        FreshBuffer();
        SetPenColor(Blue);
        SetPenStyle(PS_DASH);
        SetBrushColor(Green);
        // Width 1 matters: the platform draws simple dashed pens solid as soon as they are wider
        // than one pixel.
        Use(reference.dc(), Pen(PS_DASH, 1, Blue));
        Use(reference.dc(), Brush(BS_SOLID, Green));
        // In opaque mode the gaps between dashes are painted in the background colour, so it has
        // to follow the brush colour here as it does on the buffer.
        SetBkColor(reference.dc(), Green);
    }

    // GoogleTest builds a new fixture for each case, so nothing drawn for one case is left on the
    // reference of the next.
    ReferenceDC reference;
};

// The comparison alone would pass if neither side drew anything. The loop therefore also looks for
// a non-white pixel on the reference and holds the answer against visible; as the two pictures
// have to be equal, that covers the buffer as well.
TEST_P(ShapeDrawing, MatchesPlatformCall) {
    const ShapeCase& c = GetParam();
    c.draw();
    c.reference(reference.dc());
    EXPECT_TRUE(BufferMatches(reference.dc()));
    bool marked = false;
    for (std::uint32_t pixel : Pixels(reference.dc()))
        marked = marked || pixel != White;
    EXPECT_EQ(marked, c.visible);
}

// The name function has to return std::string, and names must be unique within one instantiation.
// The prefix keeps the tables apart: ReversedAnglesGiveOtherThreeQuarters occurs both under Cases
// and under Pies.
INSTANTIATE_TEST_SUITE_P(Cases, ShapeDrawing, ::testing::ValuesIn(shapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A pentagram: its five points in drawing order cross each other, and the
// alternate fill leaves the pentagon in the middle unfilled.
constexpr GraphPoint Star[] = {{320, 40}, {438, 402}, {130, 178}, {510, 178}, {202, 402}};
// Has to list the same coordinates as Star in the same order. The references pass a shorter count
// to use only its beginning, so a count of 2 means the segment from (320, 40) to (438, 402).
constexpr POINT StarPoints[] = {{320, 40}, {438, 402}, {130, 178}, {510, 178}, {202, 402}};

// A polyline of 100,000 short segments: a sine wave across the buffer and back.
std::vector<GraphPoint> LongWave() {
    // The wave stays inside the buffer: x runs from 20 to 620 and back, y between 40 and 440. At i
    // = 25000, t is 0.25 and x is 320; at i = 50000, t is 0.5 and x is 620, the turning point.
    // Neighbouring points differ by 0.012 in x before truncation and by at most about 5 in y,
    // which keeps the segments short.
    std::vector<GraphPoint> points(100000);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(points.size());
        const double x = 20 + 600 * (t < 0.5 ? 2 * t : 2 - 2 * t);
        points[i] = {static_cast<std::int32_t>(x),
                     static_cast<std::int32_t>(240 + 200 * std::sin(i / 40.0))};
    }
    return points;
}

// Converts member by member instead of casting the array, so the reference does not depend on
// GraphPoint having the same layout as POINT. Order and count are kept, since both decide what a
// polyline looks like.
std::vector<POINT> AsPoints(const std::vector<GraphPoint>& points) {
    std::vector<POINT> converted;
    for (const GraphPoint& p : points)
        converted.push_back(POINT{p.X, p.Y});
    return converted;
}

// Each point count through each of the three ways of passing points: an
// array, a vector and a braced list.
const ShapeCase polyCases[] = {
    {"PolygonNoPoints", [] { DrawPolygon(std::span<const GraphPoint>{}); },
     [](HDC dc) { Polygon(dc, StarPoints, 0); }, false},
    {"PolygonOnePoint",
     [] {
         // The outer braces are the list, the inner ones its single point. The reference names a
         // different point, (320, 40), which does not matter because one point draws nothing on
         // either side.
         DrawPolygon({{100, 100}});
     },
     [](HDC dc) { Polygon(dc, StarPoints, 1); }, false},
    {"PolygonTwoPoints",
     [] {
         const std::vector<GraphPoint> points{{320, 40}, {438, 402}};
         DrawPolygon(points);
     },
     [](HDC dc) { Polygon(dc, StarPoints, 2); }, true},
    {"PolygonTriangle",
     [] {
         DrawPolygon({{320, 40}, {438, 402}, {130, 178}});
     },
     [](HDC dc) { Polygon(dc, StarPoints, 3); }, true},
    {"PolygonSelfIntersectingAlternateFill", [] { DrawPolygon(Star); },
     [](HDC dc) { Polygon(dc, StarPoints, 5); }, true},
    {"PolylineNoPoints", [] { DrawPolyline({}); }, [](HDC dc) { Polyline(dc, StarPoints, 0); },
     false},
    {"PolylineOnePoint", [] { DrawPolyline(std::span(Star, 1)); },
     [](HDC dc) { Polyline(dc, StarPoints, 1); }, false},
    {"PolylineTwoPointsLastNotDrawn",
     [] {
         // A polyline is not closed, and like LineTo the platform leaves out its last pixel, here
         // (438, 402). A library that drew that pixel would fail this case.
         DrawPolyline({{320, 40}, {438, 402}});
     },
     [](HDC dc) { Polyline(dc, StarPoints, 2); }, true},
    {"PolylineThreePoints",
     [] {
         // Copies the first three points of Star, the same ones the reference reaches with a count
         // of 3.
         const std::vector<GraphPoint> points(Star, Star + 3);
         DrawPolyline(points);
     },
     [](HDC dc) { Polyline(dc, StarPoints, 3); }, true},
    {"PolylineSelfIntersectingIsNotFilled", [] { DrawPolyline(Star); },
     [](HDC dc) { Polyline(dc, StarPoints, 5); }, true},
    {"PolylineOfOneHundredThousandPoints", [] { DrawPolyline(LongWave()); },
     [](HDC dc) {
         const std::vector<POINT> points = AsPoints(LongWave());
         Polyline(dc, points.data(), static_cast<int>(points.size()));
     },
     true},
};

// These cases run through the same fixture, so they too are drawn with the dashed blue pen and the
// green brush. A polyline that filled its area by mistake would show green inside the star.
INSTANTIATE_TEST_SUITE_P(Polygons, ShapeDrawing, ::testing::ValuesIn(polyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The angle cases of the arc tables, as pies: the wedge's two radii show
// whether each end point is the one the arc would have.
const ShapeCase pieCases[] = {
    {"QuarterToTopLeftCorner", [] { DrawPie(0, 480, 480, 480, 0, HalfPi); },
     [](HDC dc) { Pie(dc, -480, 0, 480, 960, 480, 480, 0, 0); }, true},
    {"ReversedAnglesGiveOtherThreeQuarters", [] { DrawPie(0, 480, 480, 480, HalfPi, 0); },
     [](HDC dc) { Pie(dc, -480, 0, 480, 960, 0, 0, 480, 480); }, true},
    {"ThreeQuarter", [] { DrawPie(200, 100, 50, 50, Pi, HalfPi); },
     [](HDC dc) { Pie(dc, 150, 50, 250, 150, 150, 100, 200, 50); }, true},
    {"TinyAngleGivesWholeEllipse", [] { DrawPie(100, 100, 100, 100, 0, 0.001f); },
     [](HDC dc) { Pie(dc, 0, 0, 200, 200, 200, 100, 200, 100); }, true},
    {"EllipseRadiiApart", [] { DrawPie(320, 240, 100, 50, HalfPi, Pi); },
     [](HDC dc) { Pie(dc, 220, 190, 420, 290, 320, 190, 220, 240); }, true},
    {"NaNStartDrawsNothing", [] { DrawPie(100, 100, 50, 50, NaN, 0); }, [](HDC) {}, false},
    {"NaNEndDrawsNothing", [] { DrawPie(100, 100, 50, 50, 0, -NaN); }, [](HDC) {}, false},
    {"InfinityDrawsNothing", [] { DrawPie(100, 100, 50, 50, Infinity, 0); }, [](HDC) {}, false},
    {"MinusInfinityDrawsNothing", [] { DrawPie(100, 100, 50, 50, 0, -Infinity); }, [](HDC) {},
     false},
    {"TwoTo63DrawsNothing", [] { DrawPie(100, 100, 50, 50, 0x1p63f, 0); }, [](HDC) {}, false},
    {"MinusTwoTo63DrawsNothing", [] { DrawPie(100, 100, 50, 50, 0, -0x1p63f); }, [](HDC) {}, false},
    {"HugeAngleDrawsNothing", [] { DrawPie(100, 100, 50, 50, 1e30f, 0); }, [](HDC) {}, false},
    {"FloatMaxDrawsNothing",
     [] { DrawPie(100, 100, 50, 50, 0, std::numeric_limits<float>::max()); }, [](HDC) {}, false},
    {"BoxOverflowDrawsNothing", [] { DrawPie(320, INT32_MAX - 5, 100, 100, 0, Pi); }, [](HDC) {},
     false},
};

// For radii that differ, each axis is scaled on its own: about (320, 240) with radii 100 and 50,
// HalfPi gives (320, 190) and Pi gives (220, 240). The limit for large angles counts as outside on
// both sides, as exactly 2^63 and exactly -2^63 already draw nothing.
INSTANTIATE_TEST_SUITE_P(Pies, ShapeDrawing, ::testing::ValuesIn(pieCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A solid blue frame to fill up to, and a red brush to fill with. The
// rectangle's top and right edges lie outside the buffer.
void FrameAndRedBrush() {
    // The frame has to be solid: a dashed outline has gaps in the background colour, and a fill
    // that stops only at blue would leak through them. The pen is still blue and the brush still
    // green from SetUp, so the shapes start out green inside; red is set last so that only the
    // later fill uses it.
    SetPenStyle(PS_SOLID);
    DrawCircle(200, 200, 80);
    DrawRectangle(400, -10, 650, 150);
    SetBrushColor(Red);
}

// The same steps in the same order for the reference. The circle's box is 200-80 to 200+80, so 120
// to 280 both ways.
void FrameAndRedBrush(HDC dc) {
    Use(dc, Pen(PS_SOLID, 1, Blue));
    Ellipse(dc, 120, 120, 280, 280);
    Rectangle(dc, 400, -10, 650, 150);
    Use(dc, Brush(BS_SOLID, Red));
    SetBkColor(dc, Red);
}

// The colour given to FillArea and to FloodFill is the border at which the fill stops, not the
// colour to fill with; that comes from the selected brush. Most references call FloodFill from the
// same seed, while the cases that must change nothing can leave the call out.
const ShapeCase fillCases[] = {
    {"InsideClosedShape",
     [] {
         FrameAndRedBrush();
         FillArea(200, 200, Blue);
     },
     [](HDC dc) {
         FrameAndRedBrush(dc);
         FloodFill(dc, 200, 200, Blue);
     },
     true},
    // In the buffer's corner, inside the rectangle that the buffer's edges close.
    {"UpToTheBufferEdge",
     [] {
         FrameAndRedBrush();
         // The rectangle's left edge is column 400 and its bottom edge row 149, because the
         // platform leaves out the right and bottom coordinates. The area to fill is thus columns
         // 401 to 639 and rows 0 to 148, closed by the buffer at the top and right.
         FillArea(639, 0, Blue);
     },
     [](HDC dc) {
         FrameAndRedBrush(dc);
         FloodFill(dc, 639, 0, Blue);
     },
     true},
    {"AroundTheShapesFromTheEdge",
     [] {
         FrameAndRedBrush();
         // Starts on the white page outside both shapes, so the fill has to find its way around
         // them and leave their green insides alone.
         FillArea(0, 479, Blue);
     },
     [](HDC dc) {
         FrameAndRedBrush(dc);
         FloodFill(dc, 0, 479, Blue);
     },
     true},
    {"OnABorderPixelFillsNothing",
     [] {
         FrameAndRedBrush();
         // Column 400 is the rectangle's left edge and row 50 lies between its top and bottom, so
         // the seed itself is blue.
         FillArea(400, 50, Blue);
     },
     [](HDC dc) { FrameAndRedBrush(dc); }, true},
    // Only the low three bytes name the border colour.
    {"BorderColourHighByteIgnored",
     [] {
         FrameAndRedBrush();
         // In a COLORREF a high byte of 1 marks a palette index. The reference passes plain Blue,
         // so the case holds only if that byte is dropped before pixels are compared.
         FillArea(200, 200, Blue | 0x01000000);
     },
     [](HDC dc) {
         FrameAndRedBrush(dc);
         FloodFill(dc, 200, 200, Blue);
     },
     true},
    // Pixels of other colours inside are filled over; only the border stops the fill.
    {"OverOtherColoursUpToTheBorder",
     [] {
         FrameAndRedBrush();
         // The pen may change only now, after the frame is drawn; otherwise the frame would not be
         // blue and could not stop the fill.
         SetPenColor(Green);
         DrawLine(150, 150, 260, 230);
         // Directly below the seed, so the fill meets a foreign colour on its first step down.
         DrawPixel(200, 201, Yellow);
         FillArea(200, 200, Blue);
     },
     [](HDC dc) {
         FrameAndRedBrush(dc);
         Use(dc, Pen(PS_SOLID, 1, Green));
         MoveToEx(dc, 150, 150, nullptr);
         LineTo(dc, 260, 230);
         SetPixel(dc, 200, 201, Yellow);
         FloodFill(dc, 200, 200, Blue);
     },
     true},
    // A brush colour naming a palette entry fills with that entry, as the
    // platform's brush paints it.
    {"BrushColourAsThePlatformPaintsIt",
     [] {
         FrameAndRedBrush();
         // Brush and background on the reference get the same raw value, so the test does not need
         // to know which colour the palette entry holds.
         SetBrushColor(0x01000003);
         FillArea(200, 200, Blue);
     },
     [](HDC dc) {
         FrameAndRedBrush(dc);
         Use(dc, Brush(BS_SOLID, 0x01000003));
         SetBkColor(dc, 0x01000003);
         FloodFill(dc, 200, 200, Blue);
     },
     true},
    // The platform's null brush changes no pixel.
    {"HollowBrushFillsNothing",
     [] {
         FrameAndRedBrush();
         // Comes after FrameAndRedBrush, which sets a brush colour and would otherwise decide how
         // the fill paints.
         SetHollowBrush();
         FillArea(200, 200, Blue);
         FillArea(0, 479, Blue);
     },
     [](HDC dc) {
         FrameAndRedBrush(dc);
         // A stock object may go through Use like any other: the red brush it replaces is deleted,
         // and deleting the stock brush later does nothing.
         Use(dc, GetStockObject(NULL_BRUSH));
         SetBkMode(dc, TRANSPARENT);
         FloodFill(dc, 200, 200, Blue);
         FloodFill(dc, 0, 479, Blue);
     },
     true},
    {"OutsideTheBufferFillsNothing",
     [] {
         // One seed just past the left, right and bottom edges, then the extremes, where an index
         // computed as row times width plus column would overflow.
         SetBrushColor(Red);
         FillArea(-1, 10, Blue);
         FillArea(640, 10, Blue);
         FillArea(10, 480, Blue);
         FillArea(INT32_MIN, INT32_MAX, Blue);
     },
     [](HDC) {}, false},
};

INSTANTIATE_TEST_SUITE_P(FillArea, ShapeDrawing, ::testing::ValuesIn(fillCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts from (-1, -1), so a failed query cannot be taken for the position (0, 0) that a test
// expects.
POINT BufferPosition() {
    BufferGuard guard;
    POINT position{-1, -1};
    GetCurrentPositionEx(GraphState.BufferDC, &position);
    return position;
}

// LineTo moves the current position to the end of the line, so DrawLine has to put the old one
// back. The first half would also pass if it were simply reset to (0, 0); the second half,
// starting from (300, 7), rules that out.
TEST(DrawLine, LeavesCurrentPositionWhereItWas) {
    FreshBuffer();
    DrawLine(10, 20, 100, 100);
    EXPECT_EQ(BufferPosition().x, 0);
    EXPECT_EQ(BufferPosition().y, 0);
    {
        // The guard ends with this block, before BufferPosition takes one of its own.
        BufferGuard guard;
        MoveToEx(GraphState.BufferDC, 300, 7, nullptr);
    }
    DrawLine(0, 0, 50, 400);
    EXPECT_EQ(BufferPosition().x, 300);
    EXPECT_EQ(BufferPosition().y, 7);
}

// Handles are compared as well as attributes, since a pen replaced by an equal one would leave the
// attributes as they were. Between the two swaps nothing may leave the function early, or
// GraphState.BufferDC would stay null for the tests that follow; that is why no ASSERT stands
// there.
TEST(NoBuffer, EveryOperationHasNoEffect) {
    FreshBuffer();
    const DcState before = BufferState();
    const HGDIOBJ pen = BufferObject(OBJ_PEN);
    const HGDIOBJ brush = BufferObject(OBJ_BRUSH);
    const HGDIOBJ font = BufferObject(OBJ_FONT);
    HDC buffer = nullptr;
    {
        BufferGuard guard;
        // Afterwards the local variable holds the device context and GraphState.BufferDC is null;
        // the second swap reverses this. The lock is held only for the exchange, not during the
        // drawing calls.
        std::swap(buffer, GraphState.BufferDC);
    }
    SetPenStyle(PS_DOT);
    SetPenColor(Red);
    SetSolidBrush();
    SetHollowBrush();
    SetBrushColor(Green);
    SetFontColor(Blue);
    SelectFont("Arial", 20, 700, true, true, true, 450);
    DrawPixel(5, 5, Red);
    DrawLine(0, 0, 640, 480);
    DrawCircle(100, 100, 50);
    DrawEllipse(200, 350, 40, 60);
    DrawRectangle(300, 30, 500, 140);
    DrawRoundRect(445, 178, 590, 289, 30, 45);
    DrawArc(0, 480, 480, 480, 0, HalfPi);
    DrawChord(200, 100, 50, 50, Pi, HalfPi);
    WriteText(10, 10, "Abracadabra");
    {
        BufferGuard guard;
        std::swap(buffer, GraphState.BufferDC);
    }
    EXPECT_EQ(BufferObject(OBJ_PEN), pen);
    EXPECT_EQ(BufferObject(OBJ_BRUSH), brush);
    EXPECT_EQ(BufferObject(OBJ_FONT), font);
    const DcState after = BufferState();
    EXPECT_EQ(after.backgroundMode, before.backgroundMode);
    EXPECT_EQ(after.backgroundColour, before.backgroundColour);
    EXPECT_EQ(after.textColour, before.textColour);
    // A new reference has had nothing drawn on it, so equality means that the buffer's page is
    // still blank.
    ReferenceDC untouched;
    EXPECT_TRUE(BufferMatches(untouched.dc()));
}

} // namespace

namespace {

// The platform's Polyline and Polygon neither use nor move the current position. One check after
// both calls is enough, because a shift by either would still show at the end.
TEST(DrawPolyline, LeavesCurrentPositionWhereItWas) {
    FreshBuffer();
    {
        BufferGuard guard;
        MoveToEx(GraphState.BufferDC, 300, 7, nullptr);
    }
    DrawPolyline(Star);
    DrawPolygon(Star);
    EXPECT_EQ(BufferPosition().x, 300);
    EXPECT_EQ(BufferPosition().y, 7);
}

TEST(NoBuffer, NewShapesHaveNoEffect) {
    FreshBuffer();
    {
        // Has to be a named object: an unnamed temporary would give the buffer back at the end of
        // this statement. Its destructor runs at the closing brace, before BufferMatches needs the
        // buffer again.
        const WithoutBuffer gone;
        DrawPolygon(Star);
        DrawPolyline(Star);
        DrawPie(200, 100, 50, 50, Pi, HalfPi);
        FillArea(10, 10, Blue);
    }
    ReferenceDC untouched;
    EXPECT_TRUE(BufferMatches(untouched.dc()));
}

} // namespace
