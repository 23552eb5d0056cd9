// Every shape operation against the platform call it stands for, drawn on a
// reference device context with the coordinates worked out by hand.
#include "DrawingSupport.h"

#include <climits>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using namespace drawingtest;
using graphtest::BufferMatches;
using graphtest::FreshBuffer;
using graphtest::Pixels;
using graphtest::ReferenceDC;
using graphtest::White;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

struct ShapeCase {
    const char* name;
    void (*draw)();
    // The platform call on the reference, with literal coordinates.
    void (*reference)(HDC);
    // False where nothing may appear; guards the other cases against a
    // reference that happens to draw nothing too.
    bool visible;
};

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
         DrawPixel(640, 0, Red);
         DrawPixel(0, 480, Red);
         DrawPixel(-1, 10, Red);
         DrawPixel(INT32_MAX, INT32_MIN, Red);
     },
     [](HDC) {}, false},
    {"Line", [] { DrawLine(0, 0, 640, 480); },
     [](HDC dc) {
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

void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

// Every case draws with a blue dashed pen and a green brush, so wrong start
// points show in the dash pattern and fills and gaps show their colour.
class ShapeDrawing : public ::testing::TestWithParam<ShapeCase> {
  protected:
    void SetUp() override {
        FreshBuffer();
        SetPenColor(Blue);
        SetPenStyle(PS_DASH);
        SetBrushColor(Green);
        Use(reference.dc(), Pen(PS_DASH, 1, Blue));
        Use(reference.dc(), Brush(BS_SOLID, Green));
        SetBkColor(reference.dc(), Green);
    }

    ReferenceDC reference;
};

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

INSTANTIATE_TEST_SUITE_P(Cases, ShapeDrawing, ::testing::ValuesIn(shapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

POINT BufferPosition() {
    BufferGuard guard;
    POINT position{-1, -1};
    GetCurrentPositionEx(GraphState.BufferDC, &position);
    return position;
}

TEST(DrawLine, LeavesCurrentPositionWhereItWas) {
    FreshBuffer();
    DrawLine(10, 20, 100, 100);
    EXPECT_EQ(BufferPosition().x, 0);
    EXPECT_EQ(BufferPosition().y, 0);
    {
        BufferGuard guard;
        MoveToEx(GraphState.BufferDC, 300, 7, nullptr);
    }
    DrawLine(0, 0, 50, 400);
    EXPECT_EQ(BufferPosition().x, 300);
    EXPECT_EQ(BufferPosition().y, 7);
}

TEST(NoBuffer, EveryOperationHasNoEffect) {
    FreshBuffer();
    const DcState before = BufferState();
    const HGDIOBJ pen = BufferObject(OBJ_PEN);
    const HGDIOBJ brush = BufferObject(OBJ_BRUSH);
    const HGDIOBJ font = BufferObject(OBJ_FONT);
    HDC buffer = nullptr;
    {
        BufferGuard guard;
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
    ReferenceDC untouched;
    EXPECT_TRUE(BufferMatches(untouched.dc()));
}

} // namespace
