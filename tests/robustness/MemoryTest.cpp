// Memory at the largest canvases: reads and fills work on every canvas the
// library can make, long and thin ones too, and what they take is given back,
// at the end of a fill and when the canvas shrinks.
#include "PrivateMemory.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using graphtest::PrivateBytes;

constexpr std::size_t MiB = 1 << 20;
constexpr GraphColor Red = 0x0000FF, Blue = 0xFF0000, White = 0xFFFFFF;

// Colours with every byte of the low three in use, a pixel of its own each.
std::vector<GraphColor> Pattern(std::size_t count) {
    std::vector<GraphColor> pixels(count);
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = static_cast<GraphColor>(i * 2654435761u) & 0x00FFFFFF;
    return pixels;
}

// Draws a pattern over the whole canvas and reads it back three ways.
void ExpectReadsOfTheWholeCanvas(int width, int height) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    ASSERT_TRUE(SetGraphSize(width, height));
    const std::vector<GraphColor> pattern = Pattern(static_cast<std::size_t>(width) * height);
    DrawPixels(0, 0, width, pattern);
    std::vector<GraphColor> read(pattern.size());
    ReadPixels(0, 0, width, read);
    EXPECT_EQ(read, pattern) << "ReadPixels";
    const GraphPicture grabbed = GrabPicture(0, 0, width, height);
    EXPECT_EQ(grabbed.Pixels, pattern) << "GrabPicture";
    EXPECT_EQ(ReadPixel(width - 1, height - 1), pattern.back());
    // A block one pixel larger on every side: rows of another stride, cut.
    const auto wide = static_cast<std::size_t>(width) + 2;
    std::vector<GraphColor> around(wide * (static_cast<std::size_t>(height) + 2));
    ReadPixels(-1, -1, width + 2, around);
    std::vector<GraphColor> expected(around.size(), GraphNoColor);
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row)
        std::copy_n(pattern.begin() + static_cast<std::ptrdiff_t>(row * width), width,
                    expected.begin() + static_cast<std::ptrdiff_t>((row + 1) * wide + 1));
    EXPECT_EQ(around, expected) << "ReadPixels around the canvas";

    ClearGraph(White);
    SetBrushColor(Red);
    FillArea(width / 2, height / 2, Blue);
    EXPECT_EQ(ReadPixel(0, 0), Red) << "FillArea";
    EXPECT_EQ(ReadPixel(width - 1, height - 1), Red) << "FillArea";
}

TEST(Reads, WorkOnALongThinCanvasAfterAWideOne) {
    ExpectReadsOfTheWholeCanvas(16384, 8);
    ExpectReadsOfTheWholeCanvas(8, 16384);
}

TEST(Reads, GiveTheirMemoryBackWhenTheCanvasShrinks) {
    const std::size_t fresh = PrivateBytes();
    ExpectReadsOfTheWholeCanvas(16384, 8);
    ExpectReadsOfTheWholeCanvas(8, 16384);
    ExpectReadsOfTheWholeCanvas(4096, 4096);
    ASSERT_TRUE(SetGraphSize(640, 480));
    const std::size_t after = PrivateBytes();
    std::printf("private bytes at start %zu MiB, back at 640 x 480 %zu MiB\n", fresh / MiB,
                after / MiB);
    EXPECT_LE(after, fresh + 16 * MiB);
}

// The largest canvas this process can have: 16384 square where the address
// space holds it, else as many rows of 16384 as it does.
SIZE LargestCanvas() {
    for (const int height : {16384, 12288, 8192}) {
        if (SetGraphSize(16384, height))
            return SIZE{16384, height};
    }
    return SIZE{};
}

TEST(FillArea, FillsTheLargestCanvasAndGivesItsMemoryBack) {
    const SIZE size = LargestCanvas();
    ASSERT_GT(size.cx, 0) << "no canvas of 16384 x 8192";
    std::printf("canvas %ld x %ld\n", static_cast<long>(size.cx), static_cast<long>(size.cy));
    ClearGraph(White);
    // A blue frame one pixel in from the edge: the fill inside it reaches
    // every pixel but the frame's and the edge's.
    SetPenColor(Blue);
    SetHollowBrush();
    DrawRectangle(1, 1, size.cx - 1, size.cy - 1);
    SetSolidBrush();
    SetBrushColor(Red);
    // One read and write of a band first: the block path keeps a band's worth
    // of each from call to call.
    std::vector<GraphColor> band(1 << 20);
    ReadPixels(0, 0, size.cx, band);
    DrawPixels(0, 0, size.cx, band);
    const std::size_t before = PrivateBytes();
    FillArea(size.cx / 2, size.cy / 2, Blue);
    const std::size_t after = PrivateBytes();
    std::printf("private bytes before the fill %zu MiB, after it %zu MiB\n", before / MiB,
                after / MiB);
    EXPECT_LE(after, before + MiB);
    const struct {
        int x, y;
        GraphColor colour;
    } probes[] = {
        {2, 2, Red},
        {size.cx - 3, size.cy - 3, Red},
        {size.cx / 3, size.cy - 3, Red},
        {1, 1, Blue},
        {0, 0, White},
        {size.cx - 1, size.cy - 1, White},
    };
    for (const auto& p : probes)
        EXPECT_EQ(ReadPixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

} // namespace
