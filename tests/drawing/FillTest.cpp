// FillArea in areas too winding for the platform's recursive FloodFill, and
// the scanline fill alone, each against a plain breadth-first fill of the
// test's own.
#include "DrawingSupport.h"
#include "Fill.h"

#include <deque>
#include <random>
#include <vector>

namespace {

using namespace drawingtest;
using graphtest::BufferPixels;
using graphtest::FreshBuffer;
using graphtest::SamePixels;
using graphtest::White;

constexpr int Width = 640, Height = 480;

// Every pixel 4-connected to (x, y) through pixels other than border becomes
// fill; nothing when (x, y) is border itself.
void ReferenceFill(std::vector<std::uint32_t>& pixels, int width, int height, int x, int y,
                   std::uint32_t border, std::uint32_t fill) {
    const auto at = [width](int px, int py) { return static_cast<std::size_t>(py * width + px); };
    if (pixels[at(x, y)] == border)
        return;
    std::vector<bool> seen(pixels.size());
    std::deque<std::pair<int, int>> queue{{x, y}};
    seen[at(x, y)] = true;
    while (!queue.empty()) {
        const auto [px, py] = queue.front();
        queue.pop_front();
        pixels[at(px, py)] = fill;
        const std::pair<int, int> next[] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto& [nx, ny] : next) {
            if (nx < 0 || ny < 0 || nx >= width || ny >= height || seen[at(nx, ny)] ||
                pixels[at(nx, ny)] == border)
                continue;
            seen[at(nx, ny)] = true;
            queue.push_back({nx, ny});
        }
    }
}

// DIB order (0x00RRGGBB), as the buffer's pixels read back.
std::uint32_t Dib(COLORREF colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Walls of the border colour at every odd column, each open alternately at
// the bottom and at the top: one corridor a pixel wide that runs down and up
// the whole buffer, over 150,000 rows of it end to end.
std::vector<GraphColor> Serpentine() {
    std::vector<GraphColor> picture(Width * Height, White);
    for (int x = 1; x < Width; x += 2) {
        const int gap = (x / 2) % 2 == 0 ? Height - 1 : 0;
        for (int y = 0; y < Height; ++y) {
            if (y != gap)
                picture[static_cast<std::size_t>(y * Width + x)] = Blue;
        }
    }
    return picture;
}

// A labyrinth of 1-pixel corridors: cells at even coordinates, walls at odd
// ones, each wall between two cells open by chance. Half of them open leaves
// areas of every size, closed off from each other; a few pixels of another
// colour lie in the corridors and must be filled over.
std::vector<GraphColor> Labyrinth(std::mt19937& random) {
    std::vector<GraphColor> picture(Width * Height, Blue);
    std::bernoulli_distribution open(0.5), marked(0.01);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const bool cell = x % 2 == 0 && y % 2 == 0;
            const bool passage = (x % 2 == 0) != (y % 2 == 0);
            if (cell || (passage && open(random)))
                picture[static_cast<std::size_t>(y * Width + x)] = marked(random) ? Green : White;
        }
    }
    return picture;
}

// Draws the picture, fills from (x, y) with a red brush up to blue, and
// compares with the reference fill of what was drawn.
void ExpectFillLikeReference(const std::vector<GraphColor>& picture, int x, int y) {
    FreshBuffer();
    DrawPixels(0, 0, Width, picture);
    std::vector<std::uint32_t> expected = BufferPixels();
    ReferenceFill(expected, Width, Height, x, y, Dib(Blue), Dib(Red));
    SetBrushColor(Red);
    FillArea(x, y, Blue);
    EXPECT_TRUE(SamePixels(BufferPixels(), expected, Width));
}

TEST(FillArea, FillsASerpentineThatRunsThroughTheWholeBuffer) {
    ExpectFillLikeReference(Serpentine(), 0, 0);
    // From the far end too, where the corridor's other end lies.
    ExpectFillLikeReference(Serpentine(), Width - 2, Height / 2);
}

TEST(FillArea, FillsARandomLabyrinthAreaByArea) {
    std::mt19937 random(20241225);
    const std::vector<GraphColor> picture = Labyrinth(random);
    // Seeds on cells, on passages and on the border colour, which fills nothing.
    const std::pair<int, int> seeds[] = {{0, 0}, {320, 240}, {638, 478}, {101, 50}, {1, 1}};
    for (const auto& [x, y] : seeds) {
        SCOPED_TRACE(testing::Message() << "from " << x << ", " << y);
        ExpectFillLikeReference(picture, x, y);
    }
}

TEST(FillArea, HollowBrushLeavesTheSerpentineAsItWas) {
    FreshBuffer();
    DrawPixels(0, 0, Width, Serpentine());
    const std::vector<std::uint32_t> before = BufferPixels();
    SetBrushColor(Red);
    SetHollowBrush();
    FillArea(0, 0, Blue);
    EXPECT_TRUE(SamePixels(BufferPixels(), before, Width));
}

// Small random pictures of a few colours, so that every shape of run and gap
// turns up, filled by the scanline fill alone: with the stack a fill of that
// size gets, and with stacks so small that runs are left out and found again.
TEST(ScanlineFill, FillsWhatABreadthFirstFillFills) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> colour(0, 3), size(1, 40);
    for (int round = 0; round < 500; ++round) {
        const int width = size(random), height = size(random);
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(width * height));
        for (std::uint32_t& p : picture)
            p = static_cast<std::uint32_t>(colour(random));
        const int x = std::uniform_int_distribution<int>(0, width - 1)(random);
        const int y = std::uniform_int_distribution<int>(0, height - 1)(random);
        std::vector<std::uint32_t> expected = picture;
        ReferenceFill(expected, width, height, x, y, 0, 9);
        FillBox tight{width, height, 0, 0};
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                if (expected[static_cast<std::size_t>(py * width + px)] != 9)
                    continue;
                tight = {std::min(tight.Left, px), std::min(tight.Top, py),
                         std::max(tight.Right, px + 1), std::max(tight.Bottom, py + 1)};
            }
        }
        for (const std::size_t stack :
             {FillStackRuns(width, height), std::size_t{2}, std::size_t{1}}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << width << " x " << height
                                            << ", a stack of " << stack);
            std::vector<std::uint32_t> pixels = picture;
            const std::optional<FillBox> box =
                ScanlineFill(pixels, width, height, x, y, 0, 9, stack);
            ASSERT_TRUE(SamePixels(pixels, expected, static_cast<std::size_t>(width)));
            // The box holds every changed pixel and is no larger than they are.
            ASSERT_EQ(box.has_value(), picture[static_cast<std::size_t>(y * width + x)] != 0);
            if (!box)
                continue;
            EXPECT_EQ(box->Left, tight.Left);
            EXPECT_EQ(box->Top, tight.Top);
            EXPECT_EQ(box->Right, tight.Right);
            EXPECT_EQ(box->Bottom, tight.Bottom);
        }
    }
}

TEST(ScanlineFill, LeavesPixelsAloneFromOutside) {
    std::vector<std::uint32_t> pixels(12, 5);
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT32_MIN, INT32_MAX}})
        EXPECT_FALSE(ScanlineFill(pixels, 4, 3, x, y, 0, 9, 16));
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(12, 5));
}

} // namespace
