// Drawing on pictures: every drawing operation on a picture target against
// the same operation on the canvas, the platform's own calls on a raw DIB
// section of the same size and format, "over" against its exact quotient,
// text against the model of its own coverage, attributes, lifetime and use
// without a window. The suites named Alone* need no window and also run with
// no display (no-display.sh).
#include "DrawingSupport.h"
#include "PrivateMemory.h"
#include "TestSupport.h"

#include "PictureText.h"
#include "Pictures.h"
#include "Shapes.h"
#include "Text.h"

#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace drawingtest;
using graphtest::FreshBuffer;
using graphtest::White;

// The extreme values are used by the refused sizes further down, where a product of two sides
// would not fit in 32 bits.
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
// The suites share this size, and a pixel (x, y) in a vector of colours is found at y * Width + x.
constexpr std::int32_t Width = 160;
constexpr std::int32_t Height = 120;

// 0xTTBBGGRR and 0xTTRRGGBB into each other, the high byte kept.
std::uint32_t SwapKeep(std::uint32_t pixel) {
    // The high byte and green stay in place, while red and blue trade places 16 bits apart:
    // 0x80123456 becomes 0x80563412. Applying it twice gives the first value back, so one function
    // serves both directions.
    return (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
}

// A picture made by the platform alone: a memory device context over a
// top-down 32-bit DIB section, every pixel starting as fill (a GraphColor).
class RawPicture {
  public:
    // The steps depend on each other: the section needs the device context, and it must be
    // selected before the platform can draw on it. Afterwards bits_ and dc_ reach the same pixels,
    // one by memory and one by GDI calls.
    RawPicture(std::int32_t width, std::int32_t height, GraphColor fill)
        : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        // The negative height puts row 0 at the top, so the memory has the same row order as the
        // Pixels of a GraphPicture.
        const BITMAPINFO info = DibInfo(width, -height);
        void* bits = nullptr;
        section_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint32_t*>(bits);
        // The bitmap that was selected before is kept, since the section has to be deselected
        // again before it can be deleted.
        old_ = SelectObject(dc_, section_);
        // The section's memory has red and blue the other way round from a GraphColor, so the fill
        // is swapped once here. Colours() swaps back when reading.
        std::fill_n(bits_, Count(), SwapKeep(fill));
    }
    ~RawPicture() {
        // The section is taken out of the device context first, because GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc_, old_);
        // Selecting a stock object returns the one in use, which can then be deleted. This frees
        // whatever pen, brush and font a test left selected. If that is itself a stock object,
        // deleting it does no harm.
        DeleteObject(SelectObject(dc_, GetStockObject(BLACK_PEN)));
        DeleteObject(SelectObject(dc_, GetStockObject(WHITE_BRUSH)));
        DeleteObject(SelectObject(dc_, GetStockObject(SYSTEM_FONT)));
        DeleteDC(dc_);
        DeleteObject(section_);
    }
    // The destructor frees the handles, so a copy would free them a second time.
    RawPicture(const RawPicture&) = delete;
    RawPicture& operator=(const RawPicture&) = delete;
    HDC dc() const { return dc_; }
    std::vector<GraphColor> Colours() const {
        // GDI may hold drawing calls back in a batch. They must be finished before the section's
        // memory is read directly, or the last shapes could be absent from the result.
        GdiFlush();
        std::vector<GraphColor> colours(bits_, bits_ + Count());
        // The swap is done on the copy, so the section keeps its own format and can be drawn on
        // and read again.
        for (GraphColor& colour : colours)
            colour = SwapKeep(colour);
        return colours;
    }

  private:
    // Both sides are widened before the multiplication, so the product is formed in std::size_t
    // and not in 32-bit signed arithmetic.
    std::size_t Count() const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    }
    std::int32_t width_;
    std::int32_t height_;
    HDC dc_;
    HBITMAP section_;
    // This points into the memory of section_, which owns it, and is valid until the destructor
    // deletes the section.
    std::uint32_t* bits_;
    HGDIOBJ old_;
};

::testing::AssertionResult SameColours(const std::vector<GraphColor>& actual,
                                       const std::vector<GraphColor>& expected,
                                       std::uint32_t mask = 0xFFFFFFFF) {
    // Comparing the sizes first keeps expected[i] in range in the loop below.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "sizes " << actual.size() << " and " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Bits outside the mask are ignored. With 0x00FFFFFF, 0x80123456 and 0x00123456 count as
        // equal, and with the default mask they differ.
        if ((actual[i] & mask) != (expected[i] & mask))
            return ::testing::AssertionFailure()
                   << "pixel (" << i % Width << ", " << i / Width << "): " << std::hex << actual[i]
                   << " instead of " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

std::vector<GraphColor> Canvas(std::int32_t width = Width, std::int32_t height = Height) {
    // The vector is given its full size beforehand, since ReadPixels is told the row width and
    // takes the number of pixels from the buffer it is to fill.
    std::vector<GraphColor> pixels(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height));
    ReadPixels(0, 0, width, pixels);
    return pixels;
}

// The generator is seeded, so the same arguments give the same pixels each time. That lets a scene
// build its sprite anew for the picture and again for the canvas and still draw the same thing.
GraphPicture Sprite(std::int32_t width, std::int32_t height, std::uint32_t seed,
                    std::uint32_t transparency = 0xFF000000) {
    std::mt19937 random(seed);
    GraphPicture picture{width, height, {}};
    picture.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The transparency argument is a mask for the random high byte. The default keeps all eight
    // bits, while 0 leaves the mask 0x00FFFFFF and so makes each pixel opaque.
    for (GraphColor& pixel : picture.Pixels)
        pixel = static_cast<GraphColor>(random()) & (0x00FFFFFF | transparency);
    return picture;
}

// Every way the processor can swap, tails of every length included.
TEST(AloneSwap, EveryFormSwapsRedAndBlueAndKeepsTheTransparency) {
    // With 37 pixels the counts run from 0 to 37, which gives forms that work on several pixels at
    // a time many different remainders to finish.
    std::vector<std::uint32_t> from(37);
    std::mt19937 random(2);
    for (std::uint32_t& pixel : from)
        pixel = static_cast<std::uint32_t>(random());
    const SwapFunctionList available = SwapKeepingFunctions();
    for (std::size_t f = 0; f < available.Count; ++f) {
        for (std::size_t count = 0; count <= from.size(); ++count) {
            // The target is filled with a marker and is longer than most counts. A form that
            // writes past count changes a marker, and the comparison over the whole vector finds
            // it.
            std::vector<std::uint32_t> to(from.size(), 0x5A5A5A5A);
            available.Functions[f](from.data(), to.data(), count);
            for (std::size_t i = 0; i < to.size(); ++i)
                ASSERT_EQ(to[i], i < count ? SwapKeep(from[i]) : 0x5A5A5A5Au)
                    << "form " << f << ", " << count << " pixels, pixel " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// One path: the same scene on a picture and on the canvas, from the same start
// and the same attributes, which the picture takes from the canvas.

struct Scene {
    const char* name;
    // This runs twice, first on the picture and then on the canvas, so it must draw the same each
    // time and may rely only on the attributes set before it.
    std::function<void()> draw;
};

// Called while the canvas is the target. The picture begun afterwards takes these colours over, so
// neither run of a scene has to set them.
void Attributes() {
    SetPenColor(Red);
    SetBrushColor(Yellow);
}

const Scene scenes[] = {
    {"Lines",
     [] {
         // The two lines run in opposite horizontal directions, so a difference in which end point
         // is left out would show on either side.
         DrawLine(3, 4, 150, 90);
         DrawLine(150, 5, 2, 110);
         DrawPolyline({{10, 10}, {80, 30}, {20, 100}, {140, 115}});
     }},
    {"WidePen",
     [] {
         SetPenWidth(7);
         DrawLine(10, 20, 140, 100);
         DrawPolyline({{20, 100}, {80, 10}, {150, 60}});
     }},
    {"DashedPens",
     [] {
         // The rectangle is drawn with the solid brush before the hollow one is chosen. If the
         // picture's last attributes leaked to the canvas, the second run would start hollow and
         // its rectangle would differ.
         SetPenStyle(PS_DASH);
         DrawRectangle(10, 10, 150, 110);
         SetHollowBrush();
         SetPenStyle(PS_DOT);
         DrawEllipse(80, 60, 50, 30);
     }},
    {"Shapes",
     [] {
         DrawCircle(40, 40, 30);
         DrawEllipse(110, 60, 40, 25);
         DrawRectangle(5, 80, 60, 115);
         DrawRoundRect(70, 5, 150, 50, 20, 12);
         DrawArc(80, 80, 30, 20, 0.5f, 4.0f);
         // The angles here start below zero, and in the Pies scene one start, 4.0, is greater than
         // its end, 1.0. Both cases must come out alike on picture and canvas.
         DrawChord(120, 95, 30, 20, -1.0f, 2.5f);
         DrawPixel(3, 3, Blue);
         DrawPixel(156, 116, Green);
     }},
    {"Polygons",
     [] {
         DrawPolygon({{10, 10}, {150, 30}, {30, 110}, {140, 100}, {70, 5}});
         SetHollowBrush();
         DrawPolygon({{80, 20}, {120, 60}, {80, 100}, {40, 60}});
     }},
    {"Pies",
     [] {
         DrawPie(50, 60, 40, 40, 0.3f, 2.0f);
         DrawPie(110, 60, 40, 30, 4.0f, 1.0f);
     }},
    {"FillArea",
     [] {
         // The hollow circle leaves a red outline over the random start pixels. The first fill
         // then starts at its centre and the second near the corner, so the inside and the outside
         // are filled separately up to Red.
         SetHollowBrush();
         DrawCircle(80, 60, 40);
         SetSolidBrush();
         SetBrushColor(Blue);
         FillArea(80, 60, Red);
         FillArea(2, 2, Red);
     }},
    {"DrawPixels", [] { DrawPixels(-10, 30, 100, Sprite(100, 40, 7, 0).Pixels); }},
    {"DrawPicture",
     [] {
         DrawPicture(20, 10, Sprite(64, 64, 3));
         // This one starts 40 columns and 30 rows from the far edges, less than the part to be
         // drawn, so it has to be cut off at the right and at the bottom.
         DrawPicture(120, 90, Sprite(64, 64, 4), 5, 5, 50, 50);
     }},
    {"ClearGraph",
     [] {
         ClearGraph(Magenta);
         // The end point (160, 120) lies one past the last column and row, so the line runs out
         // through the corner.
         DrawLine(0, 0, 160, 120);
     }},
};

class OnePath : public ::testing::TestWithParam<Scene> {};

TEST_P(OnePath, PictureAndCanvasGiveTheSamePixels) {
    FreshBuffer(Width, Height);
    // Random opaque pixels as the start make a wrongly placed, blended or missing pixel visible,
    // which a plain background could hide.
    DrawPixels(0, 0, Width, Sprite(Width, Height, 11, 0).Pixels);
    Attributes();
    // The grab is taken before anything is drawn, so the picture begins with exactly the pixels
    // that the canvas still has when its own run starts.
    const GraphPicture start = GrabPicture(0, 0, Width, Height);
    ASSERT_TRUE(BeginPicture(start));
    GetParam().draw();
    // EndPicture also makes the canvas the target again, so the same draw call on the next line
    // goes there without any other switch.
    const GraphPicture picture = EndPicture();
    GetParam().draw();
    ASSERT_EQ(picture.Width, Width);
    // The mask leaves the transparency byte out, so this test is about colours alone. The high
    // byte is checked by the suites below.
    EXPECT_TRUE(SameColours(picture.Pixels, Canvas(), 0x00FFFFFF));
}

INSTANTIATE_TEST_SUITE_P(Scenes, OnePath, ::testing::ValuesIn(scenes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Every GDI call the library makes on a picture: on a raw DIB section that
// starts invisible, every pixel the platform touches has transparency 0 and
// every other keeps 255; the picture target holds exactly what the raw call
// drew, all 32 bits.

struct GdiCall {
    const char* name;
    // The two functions describe the same shape in two notations, which must be kept in step by
    // hand. DrawEllipse(80, 60, 50, 30) has a centre and radii, so its platform call has the box
    // 80 - 50, 60 - 30, 80 + 50, 60 + 30, that is 30, 30, 130, 90.
    std::function<void()> library;
    std::function<void(HDC)> platform;
};

void PlatformAttributes(HDC dc) {
    Use(dc, Pen(PS_SOLID, 1, Red));
    Use(dc, Brush(BS_SOLID, Blue));
    // A dashed pen fills its gaps with the background colour while the background mode is opaque,
    // as it is in a new device context. It is therefore set to the same blue as the brush.
    SetBkColor(dc, Blue);
}

// Arc, Chord and Pie have the same signature, so one helper serves all three. The centre, radii
// and angles must equal those in the library's halves of the table. The result of ComputeArcPoints
// is used without a test, so they must also describe a valid arc.
void ArcCall(BOOL(WINAPI* call)(HDC, int, int, int, int, int, int, int, int), HDC dc) {
    const ArcPoints p = *ComputeArcPoints(80, 60, 50, 35, 0.7f, 3.9f);
    call(dc, p.Box.left, p.Box.top, p.Box.right, p.Box.bottom, p.Start.x, p.Start.y, p.End.x,
         p.End.y);
}

const POINT star[] = {{10, 10}, {150, 40}, {20, 110}, {80, 5}, {140, 100}};
// The same five points as star, in the library's type; a change to one needs the same change to
// the other. The list is at namespace scope, so its array outlives the table's functions that use
// it.
const std::initializer_list<GraphPoint> starPoints = {
    {10, 10}, {150, 40}, {20, 110}, {80, 5}, {140, 100}};

const GdiCall gdiCalls[] = {
    {"SetPixel", [] { DrawPixel(5, 7, Green); }, [](HDC dc) { SetPixel(dc, 5, 7, Green); }},
    {"LineTo", [] { DrawLine(3, 9, 150, 100); },
     [](HDC dc) {
         MoveToEx(dc, 3, 9, nullptr);
         LineTo(dc, 150, 100);
     }},
    {"Ellipse", [] { DrawEllipse(80, 60, 50, 30); }, [](HDC dc) { Ellipse(dc, 30, 30, 130, 90); }},
    {"Rectangle", [] { DrawRectangle(10, 20, 90, 100); },
     [](HDC dc) { Rectangle(dc, 10, 20, 90, 100); }},
    {"RoundRect", [] { DrawRoundRect(10, 20, 150, 100, 30, 20); },
     [](HDC dc) { RoundRect(dc, 10, 20, 150, 100, 30, 20); }},
    {"Arc", [] { DrawArc(80, 60, 50, 35, 0.7f, 3.9f); }, [](HDC dc) { ArcCall(Arc, dc); }},
    {"Chord", [] { DrawChord(80, 60, 50, 35, 0.7f, 3.9f); }, [](HDC dc) { ArcCall(Chord, dc); }},
    {"Pie", [] { DrawPie(80, 60, 50, 35, 0.7f, 3.9f); }, [](HDC dc) { ArcCall(Pie, dc); }},
    {"Polygon", [] { DrawPolygon(starPoints); }, [](HDC dc) { Polygon(dc, star, 5); }},
    {"Polyline", [] { DrawPolyline(starPoints); }, [](HDC dc) { Polyline(dc, star, 5); }},
    {"WidePenLineTo",
     [] {
         SetPenWidth(9);
         DrawLine(10, 10, 140, 100);
     },
     [](HDC dc) {
         const LOGBRUSH brush{BS_SOLID, Red, 0};
         // A cosmetic pen is one pixel wide, so a width of 9 takes a geometric one. The round caps
         // and joins are named because they decide which pixels are touched at the line's ends.
         Use(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 9, &brush,
                              0, nullptr));
         MoveToEx(dc, 10, 10, nullptr);
         LineTo(dc, 140, 100);
     }},
    {"DashedOpaqueRectangle",
     [] {
         SetPenStyle(PS_DASH);
         DrawRectangle(10, 10, 150, 110);
     },
     [](HDC dc) {
         Use(dc, Pen(PS_DASH, 1, Red));
         Rectangle(dc, 10, 10, 150, 110);
     }},
    {"DashedHollowEllipse",
     [] {
         SetPenStyle(PS_DASHDOT);
         SetHollowBrush();
         DrawEllipse(80, 60, 60, 40);
     },
     [](HDC dc) {
         Use(dc, Pen(PS_DASHDOT, 1, Red));
         Use(dc, GetStockObject(NULL_BRUSH));
         // With the transparent mode the gaps between the dashes are left untouched, as the hollow
         // brush requires. DashedOpaqueRectangle keeps the default mode, and its gaps become blue.
         SetBkMode(dc, TRANSPARENT);
         Ellipse(dc, 20, 20, 140, 100);
     }},
};

class AloneTouchedPixels : public ::testing::TestWithParam<GdiCall> {};

TEST_P(AloneTouchedPixels, BecomeOpaqueAndNoOthers) {
    // GraphNoColor has transparency 255, so a pixel that the platform writes, with a high byte of
    // 0, can be told from one it leaves alone.
    const RawPicture raw(Width, Height, GraphNoColor);
    PlatformAttributes(raw.dc());
    GetParam().platform(raw.dc());
    const std::vector<GraphColor> expected = raw.Colours();
    std::size_t touched = 0;
    for (const GraphColor pixel : expected) {
        ASSERT_TRUE(pixel == GraphNoColor || pixel >> 24 == 0) << std::hex << pixel;
        // The comparison adds 1 for each pixel drawn on. The check after the loop then fails for a
        // call that drew nothing, which would otherwise match an empty picture.
        touched += pixel >> 24 == 0;
    }
    EXPECT_GT(touched, 0u);

    ASSERT_TRUE(BeginPicture(Width, Height));
    // These set for the library what PlatformAttributes set for the raw device context, so the two
    // must name the same colours.
    SetPenColor(Red);
    SetBrushColor(Blue);
    GetParam().library();
    // No mask is given, so the transparency byte has to match as well as the colour.
    EXPECT_TRUE(SameColours(EndPicture().Pixels, expected));
}

INSTANTIATE_TEST_SUITE_P(Calls, AloneTouchedPixels, ::testing::ValuesIn(gdiCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Transparency: values as given, reads from the picture's memory.

TEST(AloneTransparency, ANewPictureIsInvisibleAndReadsGiveTransparency) {
    ASSERT_TRUE(BeginPicture(Width, Height));
    EXPECT_EQ(ReadPixel(10, 10), GraphNoColor);
    const GraphPicture sprite = Sprite(40, 30, 5);
    // The 1200 pixels in rows of 40 make 30 rows, so the sprite covers columns 7 to 46 and rows 9
    // to 38.
    DrawPixels(7, 9, 40, sprite.Pixels);
    EXPECT_EQ(ReadPixel(7, 9), sprite.Pixels[0]);
    std::vector<GraphColor> read(sprite.Pixels.size());
    ReadPixels(7, 9, 40, read);
    EXPECT_TRUE(SameColours(read, sprite.Pixels));
    EXPECT_TRUE(SameColours(GrabPicture(7, 9, 40, 30).Pixels, sprite.Pixels));
    // A grab reaching past the picture gets GraphNoColor there.
    EXPECT_EQ(GrabPicture(Width - 1, 0, 2, 1).Pixels[1], GraphNoColor);
    const GraphPicture picture = EndPicture();
    for (std::int32_t y = 0; y < Height; ++y) {
        for (std::int32_t x = 0; x < Width; ++x) {
            // The upper bounds are 7 + 40 and 9 + 30, both exclusive. Pixel (8, 10), for example,
            // belongs to index 1 * 40 + 1 = 41 of the sprite.
            const bool inside = x >= 7 && x < 47 && y >= 9 && y < 39;
            const GraphColor expected =
                inside ? sprite.Pixels[static_cast<std::size_t>((y - 9) * 40 + x - 7)]
                       : GraphNoColor;
            ASSERT_EQ(picture.Pixels[static_cast<std::size_t>(y * Width + x)], expected)
                << x << ", " << y;
        }
    }
}

TEST(AloneTransparency, ClearGraphWritesTheValueAsGiven) {
    ASSERT_TRUE(BeginPicture(Width, Height));
    // The rectangle makes some pixels opaque, so the clear has to change them back to invisible
    // and cannot pass by leaving the new picture as it was.
    DrawRectangle(10, 10, 100, 100);
    ClearGraph(GraphNoColor);
    const GraphPicture invisible = EndPicture();
    EXPECT_TRUE(
        SameColours(invisible.Pixels, std::vector<GraphColor>(Width * Height, GraphNoColor)));
    ASSERT_TRUE(BeginPicture(Width, Height));
    // A transparency between 0 and 255 shows that the high byte is stored as passed, not forced to
    // opaque or invisible.
    ClearGraph(0x80123456);
    EXPECT_TRUE(
        SameColours(EndPicture().Pixels, std::vector<GraphColor>(Width * Height, 0x80123456)));
}

TEST(AloneTransparency, StartPictureIsCopiedWithItsTransparency) {
    const GraphPicture start = Sprite(Width, Height, 9);
    ASSERT_TRUE(BeginPicture(start));
    EXPECT_TRUE(SameColours(EndPicture().Pixels, start.Pixels));
}

TEST(Transparency, GrabOnTheCanvasStaysOpaque) {
    FreshBuffer(Width, Height);
    // The sprite's pixels carry random transparency, so a high byte of 0 in the grab cannot simply
    // come from the input.
    DrawPixels(0, 0, 40, Sprite(40, 30, 5).Pixels);
    for (const GraphColor pixel : GrabPicture(0, 0, 40, 30).Pixels)
        ASSERT_EQ(pixel >> 24, 0u);
}

// FillArea compares the low 24 bits: an invisible pixel is white, and only
// the pixels it fills become opaque.
TEST(AloneTransparency, FillAreaFillsInvisibleAsWhiteAndMakesItOpaque) {
    ASSERT_TRUE(BeginPicture(Width, Height));
    // The four pixels are red at transparency 255, green at 127, opaque white and opaque black.
    // They sit side by side at the start of row 0, away from the rectangle.
    DrawPixels(0, 0, 4, std::vector<GraphColor>{0xFF0000FF, 0x7F00FF00, 0x00FFFFFF, 0x00000000});
    SetHollowBrush();
    SetPenColor(Red);
    DrawRectangle(20, 20, 60, 50);
    SetSolidBrush();
    SetBrushColor(Green);
    FillArea(30, 30, Red);
    // The fill starts on the black pixel with White as its border. The pixel to the left is opaque
    // white and the one below is invisible, which counts as white too, so only (3, 0) is filled.
    FillArea(3, 0, White);
    const GraphPicture picture = EndPicture();
    const auto at = [&](std::int32_t x, std::int32_t y) {
        return picture.Pixels[static_cast<std::size_t>(y * Width + x)];
    };
    EXPECT_EQ(at(30, 30), Green);
    // A rectangle to (60, 50) leaves out its right and bottom coordinates, so its border is at
    // column 59 and row 49. This is the last pixel inside, in the corner farthest from the start.
    EXPECT_EQ(at(58, 48), Green);
    EXPECT_EQ(at(20, 20), Red);
    EXPECT_EQ(at(0, 0), 0xFF0000FFu);
    EXPECT_EQ(at(1, 0), 0x7F00FF00u);
    EXPECT_EQ(at(2, 0), 0x00FFFFFFu) << "a white border pixel stays";
    EXPECT_EQ(at(70, 70), GraphNoColor) << "invisible counts as white: a border";
    EXPECT_EQ(at(3, 1), GraphNoColor);
    EXPECT_EQ(at(3, 0), Green);
}

// ---------------------------------------------------------------------------
// "Over" in integers.

TEST(AloneOver, RandomPairsAreWithinHalfOfTheExactQuotient) {
    std::mt19937 random(21);
    for (int i = 0; i < 200000; ++i) {
        const auto source = static_cast<GraphColor>(random());
        const auto destination = static_cast<GraphColor>(random());
        const GraphColor over = OverPixel(source, destination);
        // The formulas use opacity, which is 255 minus the transparency in the high byte.
        const double as = 255 - (source >> 24);
        const double ad = 255 - (destination >> 24);
        // This is 255 times the opacity of the result, kept unrounded to serve as the divisor
        // below. It is 0 just when both pixels are fully transparent. There is then no colour to
        // compute, and GraphNoColor is expected.
        const double d = as * 255 + ad * (255 - as);
        if (d == 0) {
            ASSERT_EQ(over, GraphNoColor);
            continue;
        }
        const double alpha = as + ad * (255 - as) / 255;
        // A distance of at most a half means that the integer result is the exact value rounded to
        // a nearest whole number.
        ASSERT_LE(std::fabs(255 - (over >> 24) - alpha), 0.5)
            << std::hex << source << " " << destination;
        for (int shift = 0; shift < 24; shift += 8) {
            // Each channel is weighted by its pixel's share of the result. With as = 51, ad = 255,
            // a source of 200 and a destination of 100, this is (200 * 51 * 255 + 100 * 255 * 204)
            // / 65025 = 120, one fifth of the way from 100 to 200.
            const double exact = ((source >> shift & 0xFF) * as * 255 +
                                  (destination >> shift & 0xFF) * ad * (255 - as)) /
                                 d;
            ASSERT_LE(std::fabs((over >> shift & 0xFF) - exact), 0.5)
                << std::hex << source << " " << destination;
        }
    }
}

TEST(AloneOver, DrawPictureOntoAPictureComposesOver) {
    const GraphPicture under = Sprite(Width, Height, 31);
    const GraphPicture sprite = Sprite(64, 64, 32);
    ASSERT_TRUE(BeginPicture(under));
    DrawPicture(10, 20, sprite);
    const GraphPicture picture = EndPicture();
    for (std::int32_t y = 0; y < Height; ++y) {
        for (std::int32_t x = 0; x < Width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * Width + x);
            // The 64 by 64 sprite at (10, 20) ends before column 74 and row 84. Inside, the
            // expected pixel is composed from both pictures; outside, the start picture must be
            // unchanged, transparency included.
            const bool inside = x >= 10 && x < 74 && y >= 20 && y < 84;
            const GraphColor expected =
                inside ? OverPixel(sprite.Pixels[static_cast<std::size_t>((y - 20) * 64 + x - 10)],
                                   under.Pixels[i])
                       : under.Pixels[i];
            ASSERT_EQ(picture.Pixels[i], expected) << x << ", " << y;
        }
    }
}

TEST(Over, OntoAnOpaquePictureIsTheCanvasBlend) {
    FreshBuffer(Width, Height);
    // The argument 0 makes the lower picture opaque, so the composed result is opaque too and can
    // be compared with the canvas on all 32 bits.
    const GraphPicture under = Sprite(Width, Height, 41, 0);
    const GraphPicture sprite = Sprite(64, 64, 42);
    DrawPixels(0, 0, Width, under.Pixels);
    ASSERT_TRUE(BeginPicture(under));
    DrawPicture(30, 20, sprite);
    const GraphPicture picture = EndPicture();
    // After EndPicture this draws on the canvas, which still has the same pixels as the picture
    // had at its start.
    DrawPicture(30, 20, sprite);
    EXPECT_TRUE(SameColours(picture.Pixels, Canvas()));
}

TEST(AloneOver, OntoAnInvisiblePictureIsTheSource) {
    GraphPicture sprite = Sprite(64, 64, 43);
    // Full transparency is forced on one pixel whose colour bits are random, so the case below
    // occurs whatever the seed gives. The result must be GraphNoColor there, not the sprite's
    // leftover colour.
    sprite.Pixels[5] |= 0xFF000000;
    ASSERT_TRUE(BeginPicture(64, 64));
    DrawPicture(0, 0, sprite);
    const GraphPicture picture = EndPicture();
    for (std::size_t i = 0; i < sprite.Pixels.size(); ++i) {
        // Nothing over nothing stays invisible.
        const GraphColor s = sprite.Pixels[i];
        ASSERT_EQ(picture.Pixels[i], s >> 24 == 255 ? GraphNoColor : s) << i;
    }
}

// ---------------------------------------------------------------------------
// Text: the "over" model of the coverage the platform draws with the
// antialiased font, white on black, rendered here.

struct TextCase {
    const char* name;
    // In tenths of a degree, counterclockwise: 450 is an eighth of a turn and 900 a quarter.
    std::int32_t escapement;
    bool solid;
    GraphColor fontColour;
};

const TextCase textCases[] = {
    {"HollowUpright", 0, false, Rgb(200, 30, 90)},
    {"HollowTurned", 450, false, Rgb(10, 120, 250)},
    {"SolidUpright", 0, true, Rgb(250, 250, 10)},
    {"SolidQuarterTurn", 900, true, Rgb(0, 0, 0)},
};

constexpr std::int32_t TextX = 30;
constexpr std::int32_t TextY = 40;
const char* const Words = "Graph ag,W";

// The model: each pixel the coverage reaches, the font colour over what was
// there with alpha = coverage; the box is first filled when the brush is solid.
std::vector<GraphColor> TextModel(const TextCase& c) {
    const LOGFONTA request =
        FontRequest("Liberation Sans", 26, 400, true, true, false, c.escapement);
    LOGFONTA smooth = request;
    // Antialiasing gives grey levels between background and ink, which are what the model needs as
    // coverage. The unsmoothed request is kept for measuring the box.
    smooth.lfQuality = ANTIALIASED_QUALITY;
    const RawPicture coverage(Width, Height, 0);
    const HFONT font = CreateFontIndirectA(&smooth);
    const HGDIOBJ old = SelectObject(coverage.dc(), font);
    // White text on a black section makes each channel's value the coverage itself, from 0 for
    // none to 255 for full. The transparent background mode keeps the text's own box out of it.
    SetTextColor(coverage.dc(), White);
    SetBkMode(coverage.dc(), TRANSPARENT);
    TextOutA(coverage.dc(), TextX, TextY, Words, static_cast<int>(std::strlen(Words)));
    // The font is taken out of the device context before it is deleted, and raw's destructor then
    // finds the original font there.
    SelectObject(coverage.dc(), old);
    DeleteObject(font);
    std::vector<GraphColor> base(Width * Height, GraphNoColor);
    if (c.solid) {
        // The box as the library fills it, drawn here by the platform.
        const RawPicture box(Width, Height, GraphNoColor);
        const HFONT exact = CreateFontIndirectA(&request);
        const HGDIOBJ before = SelectObject(box.dc(), exact);
        SIZE extent{};
        GetTextExtentPoint32A(box.dc(), Words, static_cast<int>(std::strlen(Words)), &extent);
        SelectObject(box.dc(), before);
        DeleteObject(exact);
        const double angle = c.escapement / 10.0 * 3.14159265358979323846 / 180.0;
        // Rounding to nine decimals removes the tiny remainder that the cosine of a quarter turn
        // has in floating point. It becomes exactly 0, so a corner's coordinate is not pushed off
        // a whole pixel.
        const double cs = std::round(std::cos(angle) * 1e9) / 1e9;
        const double sn = std::round(std::sin(angle) * 1e9) / 1e9;
        POINT corners[4];
        const double u[4] = {0, double(extent.cx), double(extent.cx), 0};
        const double v[4] = {0, 0, double(extent.cy), double(extent.cy)};
        // The upright corner (u, v) is turned about (TextX, TextY), with y growing downwards. At
        // 900, cs is 0 and sn is 1, so the end of the base edge (cx, 0) goes to (30, 40 - cx), and
        // (0, cy) goes to (30 + cy, 40).
        for (int i = 0; i < 4; ++i)
            corners[i] = POINT{static_cast<LONG>(std::nearbyint(TextX + u[i] * cs + v[i] * sn)),
                               static_cast<LONG>(std::nearbyint(TextY - u[i] * sn + v[i] * cs))};
        Use(box.dc(), Brush(BS_SOLID, Magenta));
        // Without a pen the polygon is just its filled area, so no outline adds pixels to the box.
        SelectObject(box.dc(), GetStockObject(NULL_PEN));
        Polygon(box.dc(), corners, 4);
        base = box.Colours();
    }
    const std::vector<GraphColor> cover = coverage.Colours();
    for (std::size_t i = 0; i < base.size(); ++i) {
        const GraphColor p = cover[i];
        const GraphColor alpha = std::max({p & 0xFF, p >> 8 & 0xFF, p >> 16 & 0xFF});
        // A pixel without coverage keeps its base value. Otherwise the coverage becomes the
        // opacity of the font colour: 200 gives a transparency of 55 in the high byte, and
        // OverPixel composes that with the box or with the invisible start.
        if (alpha != 0)
            base[i] = OverPixel(c.fontColour | (255 - alpha) << 24, base[i]);
    }
    return base;
}

// The words' extent in the test's font, upright.
SIZE WordsExtent() {
    const LOGFONTA request = FontRequest("Liberation Sans", 26, 400, true, true, false, 0);
    // One pixel is enough, since the text is measured and not drawn. The font selected next is
    // freed by raw's destructor.
    const RawPicture raw(1, 1, 0);
    Use(raw.dc(), CreateFontIndirectA(&request));
    SIZE extent{};
    GetTextExtentPoint32A(raw.dc(), Words, static_cast<int>(std::strlen(Words)), &extent);
    return extent;
}

GraphPicture TextPicture(const TextCase& c) {
    // The function returns a value, so it cannot use ASSERT_TRUE, which returns without one; a
    // failure is recorded and the drawing goes on.
    EXPECT_TRUE(BeginPicture(Width, Height));
    SelectFont("Liberation Sans", 26, 400, true, true, false, c.escapement);
    SetFontColor(c.fontColour);
    // Magenta is set for hollow text too, where it must not appear. For solid text it has to equal
    // the colour that TextModel fills the box with.
    SetBrushColor(Magenta);
    if (c.solid)
        SetSolidBrush();
    else
        SetHollowBrush();
    WriteText(TextX, TextY, Words);
    return EndPicture();
}

class AloneText : public ::testing::TestWithParam<TextCase> {};

TEST_P(AloneText, IsTheOverModelOfItsCoverage) {
    const TextCase& c = GetParam();
    const GraphPicture picture = TextPicture(c);
    const std::vector<GraphColor> model = TextModel(c);
    ASSERT_TRUE(SameColours(picture.Pixels, model));
    // The text's box, upright or a quarter turn counterclockwise about (TextX, TextY).
    const SIZE extent = WordsExtent();
    const bool turned = c.escapement == 900;
    // For a quarter turn the text's width runs upwards from TextY and its height to the right of
    // TextX. The text turned by 450 uses the upright box as well, which is enough to look for
    // partly covered pixels.
    RECT box = turned ? RECT{TextX, TextY - extent.cx, TextX + extent.cy, TextY}
                      : RECT{TextX, TextY, TextX + extent.cx, TextY + extent.cy};
    const RECT all{0, 0, Width, Height};
    // The box may reach past the picture, for instance upwards when turned text is longer than the
    // 40 rows above it. Cutting it first keeps the index in range and the expected area equal to
    // the pixels counted.
    IntersectRect(&box, &box, &all);
    std::size_t partly = 0;
    std::size_t opaqueBox = 0;
    for (std::int32_t y = box.top; y < box.bottom; ++y) {
        for (std::int32_t x = box.left; x < box.right; ++x) {
            const GraphColor t = picture.Pixels[static_cast<std::size_t>(y * Width + x)] >> 24;
            partly += t != 0 && t != 255;
            opaqueBox += t == 0;
        }
    }
    if (c.solid) {
        EXPECT_EQ(opaqueBox,
                  static_cast<std::size_t>((box.right - box.left) * (box.bottom - box.top)))
            << "the filled box is opaque";
    } else {
        EXPECT_GT(partly, 0u) << "smooth edges";
    }
}

TEST_P(AloneText, ChangesNothingOutsideItsScratch) {
    const TextCase& c = GetParam();
    // This first picture is there to measure the text with the selected font and is thrown away.
    // TextPicture draws on a new one later.
    ASSERT_TRUE(BeginPicture(Width, Height));
    SelectFont("Liberation Sans", 26, 400, true, true, false, c.escapement);
    const SIZE extent{TextWidth(Words), TextHeight(Words)};
    TEXTMETRICA metrics{};
    {
        // The braces end the guard's life before EndPicture takes the target away.
        BufferGuard guard;
        GetTextMetricsA(GraphState.Target.DC, &metrics);
    }
    EndPicture();
    const std::optional<TextScratch> scratch =
        TextScratchRect(TextX, TextY, extent, metrics.tmMaxCharWidth, c.escapement, Width, Height);
    // The result is optional, and the loop below reads through it, so the test has to stop here
    // when it is empty.
    ASSERT_TRUE(scratch);
    const GraphPicture picture = TextPicture(c);
    for (std::int32_t y = 0; y < Height; ++y) {
        for (std::int32_t x = 0; x < Width; ++x) {
            const bool inside = x >= scratch->Left && x < scratch->Left + scratch->Width &&
                                y >= scratch->Top && y < scratch->Top + scratch->Height;
            // The picture began invisible, so any other value outside the rectangle is a pixel
            // that the text drawing wrote where it should not.
            if (!inside) {
                ASSERT_EQ(picture.Pixels[static_cast<std::size_t>(y * Width + x)], GraphNoColor)
                    << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AloneText, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Drawn onto white and onto black canvases, the picture of hollow text is the
// model over them, every pixel between the font colour and the background.
TEST(Text, OnCanvasesIsTheModelBetweenFontColourAndBackground) {
    // Hollow text turned by 45 degrees, which has no filled box, so the canvas shows through
    // around the letters.
    const TextCase& c = textCases[1];
    const GraphPicture picture = TextPicture(c);
    const std::vector<GraphColor> model = TextModel(c);
    for (const GraphColor background : {White, Black}) {
        FreshBuffer(Width, Height, background);
        DrawPicture(0, 0, picture);
        const std::vector<GraphColor> drawn = Canvas();
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            ASSERT_EQ(drawn[i], BlendPixel(model[i], background)) << i;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t a = c.fontColour >> shift & 0xFF;
                const std::uint32_t b = background >> shift & 0xFF;
                const std::uint32_t v = drawn[i] >> shift & 0xFF;
                // A blend must stay between its two colours in each channel. With the font's red
                // of 10 on white, every red must lie from 10 to 255; one step outside would be a
                // rounding error that the comparison with BlendPixel could share.
                ASSERT_TRUE(v >= std::min(a, b) && v <= std::max(a, b)) << i;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Attributes.

void CanvasScene() {
    // Line, filled ellipse and text together use the pen, the brush and the font, so a change to
    // one of them alters the pixels.
    DrawLine(5, 5, 150, 60);
    DrawEllipse(80, 70, 50, 30);
    WriteText(10, 80, "Canvas");
}

TEST(PictureAttributes, CanvasIsAsBeforeAfterEndPicture) {
    FreshBuffer(Width, Height);
    SetPenColor(Green);
    SetPenWidth(3);
    SetBrushColor(Magenta);
    SelectFont("Liberation Sans", 20, 700, false, false, false, 0);
    SetFontColor(Blue);
    CanvasScene();
    const std::vector<GraphColor> before = Canvas();
    // The first scene is wiped off, so the final comparison sees what the second one draws and not
    // what was left from the first.
    ClearGraph(White);
    ASSERT_TRUE(BeginPicture(50, 50));
    // Colours, style, brush and font are all set to something other than the canvas has, so an
    // attribute that is not restored shows in the scene after EndPicture.
    SetPenColor(Red);
    SetPenStyle(PS_DOT);
    SetHollowBrush();
    SetBrushColor(Yellow);
    SelectFont("Liberation Mono", 11, 400, true, false, false, 900);
    SetFontColor(Red);
    CanvasScene();
    EndPicture();
    // No attribute is set again before this call, since the canvas's own must be back in force by
    // themselves.
    CanvasScene();
    EXPECT_TRUE(SameColours(Canvas(), before));
}

TEST(PictureAttributes, PictureStartsWithTheCanvasFontAndColours) {
    FreshBuffer(Width, Height);
    SelectFont("Liberation Sans", 20, 700, false, false, false, 0);
    SetFontColor(Blue);
    SetBrushColor(Yellow);
    // The width is measured on the canvas and again on the picture. Equal widths show that the
    // font was taken over without a new SelectFont.
    const std::int32_t width = TextWidth("Canvas");
    ASSERT_TRUE(BeginPicture(Width, Height));
    EXPECT_EQ(TextWidth("Canvas"), width);
    WriteText(0, 0, "Canvas");
    const GraphPicture picture = EndPicture();
    // An opaque box of the background colour, ink of the font colour on it.
    EXPECT_EQ(picture.Pixels[0], Yellow);
    bool ink = false;
    for (const GraphColor pixel : picture.Pixels)
        ink = ink || pixel == Blue;
    EXPECT_TRUE(ink);
}

TEST(PictureAttributes, WithNoCanvasStartAsANewCanvas) {
    FreshBuffer(Width, Height);
    // These differ from the attributes of a new canvas, so a picture that still took them over
    // would not match the raw drawing below.
    SetPenColor(Green);
    SetBrushColor(Magenta);
    SetHollowBrush();
    const WithoutBuffer gone;
    const RawPicture raw(Width, Height, GraphNoColor);
    // The raw device context keeps its default pen, brush and font, and they stand for a new
    // canvas's attributes here and in the text height below.
    Rectangle(raw.dc(), 10, 10, 100, 80);
    ASSERT_TRUE(BeginPicture(Width, Height));
    DrawRectangle(10, 10, 100, 80);
    const std::int32_t textHeight = TextHeight("x");
    const GraphPicture picture = EndPicture();
    EXPECT_TRUE(SameColours(picture.Pixels, raw.Colours()));
    TEXTMETRICA metrics{};
    GetTextMetricsA(raw.dc(), &metrics);
    EXPECT_EQ(textHeight, metrics.tmHeight);
}

// ---------------------------------------------------------------------------
// Lifetime: GDI objects are counted by the room left in the handle table,
// since the platform's own counters are 0 under Wine.

std::size_t HandleRoom() {
    std::vector<HRGN> made;
    // Regions are made until the platform refuses one, and their number is the room that was left.
    // An object leaked between two calls makes the second number smaller by one. The limit inside
    // ends the loop where handles do not run out first.
    while (HRGN region = CreateRectRgn(0, 0, 1, 1)) {
        made.push_back(region);
        if (made.size() > 200000)
            break;
    }
    // All the regions go back before returning, or the probe itself would use up the table for the
    // code under test.
    for (HRGN region : made)
        DeleteObject(region);
    return made.size();
}

struct Refusal {
    const char* name;
    std::function<bool()> begin;
};

GraphPicture Malformed() {
    // Four by four needs 16 pixels, so a vector of 15 does not fit the stated size.
    return GraphPicture{4, 4, std::vector<GraphColor>(15)};
}

// The limits on side and area are tested apart: 16385 by 1 has few pixels but a long side, while
// 4097 by 4096 has moderate sides but 16781312 pixels. The largest values must be refused although
// their product overflows 32 bits.
const Refusal refusals[] = {
    {"ZeroWidth", [] { return BeginPicture(0, 5); }},
    {"ZeroHeight", [] { return BeginPicture(5, 0); }},
    {"Negative", [] { return BeginPicture(-3, 5); }},
    {"MinSize", [] { return BeginPicture(Min, Min); }},
    {"OverASide", [] { return BeginPicture(16385, 1); }},
    {"OverThePixels", [] { return BeginPicture(4097, 4096); }},
    {"MaxSize", [] { return BeginPicture(Max, Max); }},
    {"MalformedStart", [] { return BeginPicture(Malformed()); }},
    {"EmptyStart", [] { return BeginPicture(GraphPicture{}); }},
};

class AloneRefusedBegin : public ::testing::TestWithParam<Refusal> {};

TEST_P(AloneRefusedBegin, LeavesNothingBehind) {
    const std::size_t room = HandleRoom();
    EXPECT_FALSE(GetParam().begin());
    EXPECT_EQ(HandleRoom(), room);
    // EndPicture without a target gives an empty picture, so a width of 0 shows that the refused
    // call did not leave one open.
    EXPECT_EQ(EndPicture().Width, 0) << "no target was made";
}

INSTANTIATE_TEST_SUITE_P(Cases, AloneRefusedBegin, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AloneLifetime, NoNestingAndTheFirstTargetStays) {
    ASSERT_TRUE(BeginPicture(10, 20));
    // The count is taken after the first picture exists, so its own objects are already included
    // and only the refused calls are measured.
    const std::size_t room = HandleRoom();
    EXPECT_FALSE(BeginPicture(30, 30));
    EXPECT_FALSE(BeginPicture(Sprite(5, 5, 1)));
    EXPECT_EQ(HandleRoom(), room);
    DrawPixel(1, 1, Red);
    const GraphPicture picture = EndPicture();
    EXPECT_EQ(picture.Width, 10);
    EXPECT_EQ(picture.Height, 20);
    // Pixel (1, 1) in rows of 10 is index 11. It shows that drawing still reached the first
    // picture after the two refusals.
    EXPECT_EQ(picture.Pixels[11], Red);
    EXPECT_EQ(EndPicture().Pixels.size(), 0u);
}

TEST(AloneLifetime, ManyPicturesKeepObjectsAndMemoryFlat) {
    const auto round = [](std::int32_t side, std::int32_t height, int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(BeginPicture(side, height));
            SetPenColor(Red);
            SelectFont("Liberation Sans", 12, 400, false, false, false, 0);
            DrawCircle(side / 2, height / 2, side / 3);
            WriteText(2, 2, "a");
            ASSERT_EQ(EndPicture().Width, side);
        }
    };
    // These rounds come before the measurement, so that memory and objects which are set up once
    // and then kept do not count as growth.
    round(64, 64, 100);
    round(640, 480, 5);
    const std::size_t room = HandleRoom();
    const std::size_t memory = graphtest::PrivateBytes();
    round(64, 64, 10000);
    round(640, 480, 100);
    EXPECT_EQ(HandleRoom(), room);
    // The allowance is 2 MiB. Keeping the pixels of each 64 by 64 picture, 16384 bytes at four
    // bytes each, would add about 156 MiB over 10000 rounds, far beyond it.
    EXPECT_LE(graphtest::PrivateBytes(), memory + (2 << 20));
}

// ---------------------------------------------------------------------------
// No window: after CloseGraph and with the window's buffer gone.

void DrawAndCheckAPicture() {
    ASSERT_TRUE(BeginPicture(Width, Height));
    SetPenColor(Red);
    DrawRectangle(10, 10, 50, 50);
    WriteText(60, 60, "no window");
    const GraphPicture picture = EndPicture();
    ASSERT_EQ(picture.Width, Width);
    // The rectangle's top left corner is part of its border, so it has the pen's colour.
    EXPECT_EQ(picture.Pixels[10 * Width + 10], Red);
    EXPECT_EQ(picture.Pixels[0], GraphNoColor);
    const std::string path = graphtest::BesideExecutable("target-no-window.png");
    EXPECT_TRUE(SavePicture(path, picture));
    // The file has to give back the transparency as well, since the comparison is on all 32 bits
    // and the picture has both invisible and opaque pixels.
    EXPECT_TRUE(SameColours(LoadPicture(path).Pixels, picture.Pixels));
    DeleteFileA(path.c_str());
}

TEST(NoWindow, PicturesWorkAfterCloseGraph) {
    CloseGraph();
    DrawAndCheckAPicture();
}

TEST(AloneNoWindow, PicturesWorkWithTheBufferGone) {
    // The object must stay alive for the whole test, as the buffer is gone for as long as it
    // exists.
    const WithoutBuffer gone;
    DrawAndCheckAPicture();
    EXPECT_EQ(GraphWidth(), 0) << "the canvas's size stays the canvas's";
}

TEST(Canvas, SizeAndSaveStayWithTheCanvas) {
    FreshBuffer(Width, Height);
    const std::string path = graphtest::BesideExecutable("target-canvas.png");
    // The picture is given a size different from the canvas's, so the width, height and saved file
    // show which of the two they came from.
    ASSERT_TRUE(BeginPicture(30, 20));
    EXPECT_EQ(GraphWidth(), Width);
    EXPECT_EQ(GraphHeight(), Height);
    DrawRectangle(0, 0, 30, 20);
    // Saved while the picture is still the target, so the file must hold the canvas and not the
    // rectangle just drawn.
    EXPECT_TRUE(SaveGraph(path));
    // The picture has to be ended before Canvas() below, which reads from the current target.
    EndPicture();
    const GraphPicture saved = LoadPicture(path);
    DeleteFileA(path.c_str());
    EXPECT_EQ(saved.Width, Width);
    EXPECT_TRUE(SameColours(saved.Pixels, Canvas()));
}

} // namespace
