// Pixel blocks and single pixels against the platform's own SetPixel and
// GetPixel on a reference device context, clipping at every edge and at the
// 32-bit extremes, the clip and colour arithmetic alone, and ClearGraph.
#include "TestSupport.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using graphtest::BufferMatches;
using graphtest::FreshBuffer;
using graphtest::ReferenceDC;

constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
// The size the buffer has from start-up. The cases below mix these names with literals such as 620
// and 470 that lie near the same edges, so both have to change together.
constexpr int Width = 640, Height = 480;
// What a read must leave alone: the last partial row.
constexpr GraphColor Untouched = 0x12345678;

// Colours with every byte in use, the high one too, which blocks ignore.
GraphColor Colour(std::size_t i) {
    // The multiplier is odd, so indices less than 2^24 apart differ even in their low 24 bits. The
    // product wraps, and the cast keeps the same 32 bits whatever the size of size_t. Pixel 0 is
    // 0x01020304.
    return static_cast<GraphColor>(i * 2654435761u + 0x01020304u);
}

// A pixel's colour follows from its index alone, so a row or column taken from the wrong place in
// the span shows as a wrong colour.
std::vector<GraphColor> Block(std::size_t count) {
    std::vector<GraphColor> pixels(count);
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = Colour(i);
    return pixels;
}

// Cells of many colours, so that a shifted or mirrored read shows.
void DrawCells(HDC dc) {
    // 40 by 30 cells fill the buffer exactly, and FillRect leaves out the right and bottom edges,
    // so neighbours do not overlap. RGB keeps the low byte of each product: at x = 48 red is 336 -
    // 256 = 80. Each brush is deleted at once, or 1200 would pile up per call.
    for (int y = 0; y < Height; y += 16) {
        for (int x = 0; x < Width; x += 16) {
            const HBRUSH brush = CreateSolidBrush(RGB(x * 7, y * 3, (x + y) * 5));
            const RECT cell{x, y, x + 16, y + 16};
            FillRect(dc, &cell, brush);
            DeleteObject(brush);
        }
    }
    // Within a cell a shift by one pixel would not show. These two single pixels mark the first
    // and last position of the buffer.
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    SetPixel(dc, Width - 1, Height - 1, RGB(4, 5, 6));
}

struct BlockCase {
    const char* name;
    // The block's top left corner in the buffer, which may be negative, and the length of its
    // rows.
    std::int32_t x, y, width;
    // The length of the span in pixels. The block has count / width rows, and what is left over
    // belongs to no row.
    std::size_t count;
};

void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

// The names become test names, so they must be unique and made of letters, digits or underscores.
// WholeRowsOnly has 97 pixels, 3 rows of 30 with 7 left over; WidthLargerThanTheSpan has no whole
// row at all. RowsPastTheMaximum starts at Max - 1 with 4 rows, so its last row is beyond 32 bits.
const BlockCase blockCases[] = {
    {"Inside", 10, 20, 50, 50 * 40},
    {"WholeBuffer", 0, 0, Width, Width* Height},
    {"AcrossTheLeftEdge", -30, 100, 80, 80 * 20},
    {"AcrossTheTopEdge", 100, -15, 40, 40 * 30},
    {"AcrossTheRightEdge", 620, 100, 50, 50 * 10},
    {"AcrossTheBottomEdge", 100, 470, 30, 30 * 25},
    {"AcrossTheTopLeftCorner", -7, -9, 20, 20 * 20},
    {"AcrossTheBottomRightCorner", 630, 470, 20, 20 * 20},
    {"LargerThanTheBuffer", -10, -12, 700, 700 * 500},
    {"WholeRowsOnly", 5, 5, 30, 30 * 3 + 7},
    {"BeyondTheLeftAndTop", -100, -100, 50, 50 * 50},
    {"BeyondTheRight", Width, 0, 10, 100},
    {"BeyondTheBottom", 0, Height, 10, 100},
    {"WidthLargerThanTheSpan", 10, 10, 100, 50},
    {"ZeroWidth", 10, 10, 0, 100},
    {"NegativeWidth", 10, 10, -5, 100},
    {"MinimumWidth", 10, 10, Min, 100},
    {"EmptySpan", 10, 10, 10, 0},
    {"AtTheMinimum", Min, Min, 5, 25},
    {"AtTheMaximum", Max, Max, 5, 25},
    {"MaximumWidthAtZero", 0, 0, Max, 100},
    {"RowsPastTheMaximum", 0, Max - 1, 4, 16},
    {"ColumnsPastTheMaximum", Max - 2, 0, 8, 16},
};

// What the block looks like in the reference: SetPixel for every pixel inside.
void ReferenceDraw(HDC dc, const BlockCase& c, const std::vector<GraphColor>& pixels) {
    // Must come before the cast: a width of 0 would divide by zero below, and -5 would turn into a
    // huge unsigned width.
    if (c.width <= 0)
        return;
    const auto width = static_cast<std::size_t>(c.width);
    // Dividing and multiplying again drops the partial last row: 97 / 30 * 30 is 90.
    for (std::size_t i = 0; i < pixels.size() / width * width; ++i) {
        // Added in 64 bits, so that a column past the 32-bit maximum stays outside instead of
        // wrapping to a negative one: Max - 2 plus 7 is 2^31 + 4.
        const std::int64_t x = c.x + static_cast<std::int64_t>(i % width);
        const std::int64_t y = c.y + static_cast<std::int64_t>(i / width);
        // The mask is needed because the platform reads a set high byte of a colour as a palette
        // form, not as plain red, green and blue.
        if (x >= 0 && y >= 0 && x < Width && y < Height)
            SetPixel(dc, static_cast<int>(x), static_cast<int>(y), pixels[i] & 0xFFFFFF);
    }
}

// What a read of the block gives: GetPixel inside, GraphNoColor outside, the
// partial last row as it was.
std::vector<GraphColor> ReferenceRead(HDC dc, const BlockCase& c) {
    // Filled beforehand, so the partial row, or the whole span when the width is not positive, is
    // expected to come back unchanged.
    std::vector<GraphColor> expected(c.count, Untouched);
    if (c.width <= 0)
        return expected;
    const auto width = static_cast<std::size_t>(c.width);
    for (std::size_t i = 0; i < c.count / width * width; ++i) {
        const std::int64_t x = c.x + static_cast<std::int64_t>(i % width);
        const std::int64_t y = c.y + static_cast<std::int64_t>(i / width);
        expected[i] = x >= 0 && y >= 0 && x < Width && y < Height
                          ? GetPixel(dc, static_cast<int>(x), static_cast<int>(y))
                          : GraphNoColor;
    }
    return expected;
}

::testing::AssertionResult SameColours(const std::vector<GraphColor>& actual,
                                       const std::vector<GraphColor>& expected) {
    // Walks the expected span and stops at the first difference. The actual one must be at least
    // as long; the callers size both from the same count.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure() << "pixel " << i << " of the block: 0x" << std::hex
                                                 << actual[i] << " vs 0x" << expected[i];
    }
    return ::testing::AssertionSuccess();
}

// Carries only the parameter. The plain TEST further down shares the name but does not derive from
// this class.
class Blocks : public ::testing::TestWithParam<BlockCase> {};

// The buffer and the reference get the same cells and then the same block, so each step is
// compared with what the platform's own calls give. Pixels around the block are expected to keep
// their cell colours.
TEST_P(Blocks, DrawLikeSetPixelAndReadLikeGetPixel) {
    const BlockCase& c = GetParam();
    FreshBuffer();
    ReferenceDC reference;
    WithBuffer(DrawCells);
    DrawCells(reference.dc());

    std::vector<GraphColor> read(c.count, Untouched);
    ReadPixels(c.x, c.y, c.width, read);
    EXPECT_TRUE(SameColours(read, ReferenceRead(reference.dc(), c))) << "reading the cells";

    const std::vector<GraphColor> pixels = Block(c.count);
    DrawPixels(c.x, c.y, c.width, pixels);
    ReferenceDraw(reference.dc(), c, pixels);
    EXPECT_TRUE(BufferMatches(reference.dc())) << "drawing the block";

    // Without this the second read could pass on values left by the first, such as GraphNoColor
    // for the pixels outside.
    std::fill(read.begin(), read.end(), Untouched);
    ReadPixels(c.x, c.y, c.width, read);
    EXPECT_TRUE(SameColours(read, ReferenceRead(reference.dc(), c))) << "reading the block back";
}

INSTANTIATE_TEST_SUITE_P(Cases, Blocks, ::testing::ValuesIn(blockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads go through memory kept from one read to the next, as large as the
// largest so far: wide, narrow, tall and short blocks in turn, each read
// like GetPixel whatever the reads before it were.
TEST(Blocks, ReadsOfEveryShapeInTurnReadLikeGetPixel) {
    FreshBuffer();
    ReferenceDC reference;
    WithBuffer(DrawCells);
    DrawCells(reference.dc());
    // The order matters: the whole buffer follows a narrow block, so the memory has to grow, and
    // smaller shapes follow it, where old rows or an old row length would show. The last one
    // covers columns -5 to 644, five outside on either side.
    const BlockCase reads[] = {
        {"Narrow", 13, 20, 7, 7 * 300},   {"Whole", 0, 0, Width, Width * Height},
        {"Column", 333, 0, 1, Height},    {"Row", 0, 479, Width, Width},
        {"Small", 600, 400, 30, 30 * 50}, {"WholeAgain", 0, 0, Width, Width * Height},
        {"Wider", -5, 100, 650, 650 * 3},
    };
    for (const BlockCase& c : reads) {
        std::vector<GraphColor> read(c.count, Untouched);
        ReadPixels(c.x, c.y, c.width, read);
        EXPECT_TRUE(SameColours(read, ReferenceRead(reference.dc(), c))) << c.name;
    }
}

TEST(Blocks, RoundTripGivesTheColoursBackWithoutTheHighByte) {
    FreshBuffer();
    const std::vector<GraphColor> pixels = Block(123 * 77);
    // Columns 201 to 323 and rows 133 to 209, wholly inside, so no pixel is clipped. The first
    // goes in as 0x01020304 and must come back as 0x020304.
    DrawPixels(201, 133, 123, pixels);
    std::vector<GraphColor> read(pixels.size());
    ReadPixels(201, 133, 123, read);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(read[i], pixels[i] & 0xFFFFFF) << "pixel " << i;
}

TEST(ReadPixel, IsGetPixelInsideAndNoColourOutside) {
    FreshBuffer();
    ReferenceDC reference;
    WithBuffer(DrawCells);
    DrawCells(reference.dc());
    for (const POINT p :
         {POINT{0, 0}, POINT{Width - 1, Height - 1}, POINT{321, 123}, POINT{17, 450}}) {
        EXPECT_EQ(ReadPixel(p.x, p.y), GetPixel(reference.dc(), p.x, p.y)) << p.x << "," << p.y;
    }
    // Width and Height themselves are the first positions outside, one past the last pixel read
    // above.
    for (const POINT p : {POINT{-1, 0}, POINT{0, -1}, POINT{Width, 0}, POINT{0, Height},
                          POINT{Min, Min}, POINT{Max, Max}, POINT{Min, Max}}) {
        EXPECT_EQ(ReadPixel(p.x, p.y), GraphNoColor) << p.x << "," << p.y;
    }
}

TEST(ClearGraph, FillsLikeFillRectAndKeepsEveryAttribute) {
    FreshBuffer();
    SetPenColor(0x0000FF);
    SetPenStyle(2);
    SetBrushColor(0x00FF00);
    SetHollowBrush();
    SetFontColor(0xFF0000);
    SelectFont("Arial", 20, 700, true, false, false, 0);
    // Holds the buffer's lock only while it collects the values. Objects are compared by handle,
    // so a clear that left a brush of its own selected would show.
    const auto state = [] {
        BufferGuard guard;
        const HDC dc = GraphState.BufferDC;
        return std::vector<std::uintptr_t>{
            reinterpret_cast<std::uintptr_t>(GetCurrentObject(dc, OBJ_PEN)),
            reinterpret_cast<std::uintptr_t>(GetCurrentObject(dc, OBJ_BRUSH)),
            reinterpret_cast<std::uintptr_t>(GetCurrentObject(dc, OBJ_FONT)),
            GetTextColor(dc),
            GetBkColor(dc),
            static_cast<std::uintptr_t>(GetBkMode(dc))};
    };
    const std::vector<std::uintptr_t> before = state();
    // Red, green and blue all differ here, so a clear that mixed them up would show.
    ClearGraph(0x336699);
    EXPECT_EQ(state(), before);
    ReferenceDC reference(Width, Height, 0x336699);
    EXPECT_TRUE(BufferMatches(reference.dc()));
}

TEST(ClipBlock, KeepsTheArithmeticInsideItsTypes) {
    // A span far longer than memory allows: the clip is computed, never the pixels.
    constexpr std::size_t Huge = std::numeric_limits<std::size_t>::max();
    // With one column there is a row for each pixel of the span. Row 0 of the buffer is 2^31 rows
    // below Min, so the first visible pixel has index 2^31.
    const std::optional<BlockClip> tall = ClipBlock(3, Min, 1, Huge, Width, Height);
    ASSERT_TRUE(tall) << "2^32 - 1 rows or more from the minimum reach the buffer";
    EXPECT_EQ(tall->Top, 0);
    EXPECT_EQ(tall->Height, Height);
    EXPECT_EQ(tall->First, std::size_t{1} << 31);
    // x + width is -1 + 100: the block's last 99 columns are inside.
    const std::optional<BlockClip> wide = ClipBlock(Min + 100, 2, Max, Huge, Width, Height);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->Left, 0);
    EXPECT_EQ(wide->Width, 99);
    EXPECT_EQ(wide->Top, 2);
    // The span holds count / width rows: (2^32 - 1) / (2^31 - 1) is 2 with a 32-bit size_t, and
    // far more than the buffer's height with a 64-bit one.
    EXPECT_EQ(wide->Height, sizeof(std::size_t) > 4 ? Height - 2 : 2);
    // No rows are skipped, only the columns left of 0, and Min + 100 is 2^31 - 100 columns to the
    // left.
    EXPECT_EQ(wide->First, (std::size_t{1} << 31) - 100);
    EXPECT_FALSE(ClipBlock(Min, 0, Max, Huge, Width, Height)) << "x + width is -1";
    EXPECT_FALSE(ClipBlock(0, 0, 10, 100, 0, Height)) << "no buffer";
    EXPECT_FALSE(ClipBlock(Max, Max, Max, Huge, Max, Max)) << "one past the last pixel";
}

TEST(SwapRedBlue, EveryProcessorPathAgreesWithTheScalarOne) {
    std::vector<std::uint32_t> from = Block(67);
    from.push_back(0xFFFFFFFF);
    from.push_back(0x00000000);
    const SwapFunctionList available = SwapFunctions();
    for (std::size_t f = 0; f < available.Count; ++f) {
        const SwapFunction swap = available.Functions[f];
        // Counts from 0 to 69 leave every possible remainder for a path that takes several pixels
        // at a time: in steps of 8, 69 leaves 5. The two extreme pixels are last, so only the
        // longest counts reach them.
        for (std::size_t count = 0; count <= from.size(); ++count) {
            std::vector<std::uint32_t> to(from.size(), Untouched);
            swap(from.data(), to.data(), count);
            for (std::size_t i = 0; i < from.size(); ++i) {
                const std::uint32_t p = from[i];
                // Red and blue change places and the high byte is cleared: 0x01020304 becomes
                // 0x00040302. Pixels from count on must not be written.
                const std::uint32_t want =
                    i < count ? ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF) : Untouched;
                ASSERT_EQ(to[i], want) << "pixel " << i << " of " << count;
            }
            // Source and target may be the same memory, so a path must not read a pixel again
            // after writing it. The result is held against the one checked just above.
            std::vector<std::uint32_t> inPlace = from;
            swap(inPlace.data(), inPlace.data(), count);
            ASSERT_TRUE(
                std::equal(inPlace.begin(), inPlace.begin() + static_cast<long>(count), to.begin()))
                << "in place, " << count << " pixels";
        }
    }
}

// Closed from outside: no buffer, so nothing to draw into or read.
TEST(NoBuffer, BlocksDoNothingAndReadsGiveNoColour) {
    PostMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
    // The buffer is released on the window thread, so the calls below wait until that thread has
    // ended.
    ASSERT_EQ(WaitForSingleObject(GraphState.ThreadHandle, 5000), WAIT_OBJECT_0);
    const std::vector<GraphColor> pixels = Block(100);
    DrawPixels(0, 0, 10, pixels);
    ClearGraph(0x00FF00);
    RefreshNow();
    std::vector<GraphColor> read(100, Untouched);
    ReadPixels(0, 0, 10, read);
    // 100 pixels in rows of 10 leave no partial row, so not one may stay Untouched.
    EXPECT_EQ(read, std::vector<GraphColor>(100, GraphNoColor));
    EXPECT_EQ(ReadPixel(0, 0), GraphNoColor);
}

} // namespace
