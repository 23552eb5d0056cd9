// Flips, quarter turns and whole scales against an index model of the test's
// own: a result pixel (x, y) comes from one source pixel, named here.
#include "Graph.h"
#include "PictureTransforms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

// Every pixel different, transparency included.
GraphPicture Numbered(std::int32_t width, std::int32_t height) {
    GraphPicture picture{width, height, {}};
    // The index fills the top byte and, while it stays below 256, each colour byte too: i = 2
    // gives 0x02020202. Larger pictures wrap in unsigned arithmetic. With a zero side the loop
    // adds nothing, yet the picture keeps its other side.
    for (std::int32_t i = 0; i < width * height; ++i)
        picture.Pixels.push_back(0x01000000u * static_cast<std::uint32_t>(i % 256) +
                                 static_cast<std::uint32_t>(i) * 0x10101u);
    return picture;
}

// Where the result's pixel (x, y) comes from, for a result of width x height.
using Source = std::function<std::pair<std::int64_t, std::int64_t>(std::int64_t, std::int64_t)>;

::testing::AssertionResult Matches(const GraphPicture& result, const GraphPicture& picture,
                                   std::int64_t width, std::int64_t height, const Source& from) {
    // The size has to be settled first, because the loops below index result.Pixels without a
    // bounds check.
    if (result.Width != width || result.Height != height ||
        result.Pixels.size() != static_cast<std::size_t>(width * height))
        return ::testing::AssertionFailure() << "size " << result.Width << " x " << result.Height;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            const auto [sx, sy] = from(x, y);
            // Pixels lie row by row, so the source row is multiplied by the source's width, while
            // the result uses its own width. The two differ after a quarter turn or a scale.
            const GraphColor expected =
                picture.Pixels[static_cast<std::size_t>(sy * picture.Width + sx)];
            if (result.Pixels[static_cast<std::size_t>(y * width + x)] != expected)
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y;
        }
    }
    return ::testing::AssertionSuccess();
}

// Unequal sides reveal swapped widths and heights. With a zero side no pixel is compared, and
// Matches checks just the size and the empty pixel list.
const GraphPicture shapes[] = {Numbered(3, 2), Numbered(1, 1), Numbered(1, 5),
                               Numbered(4, 3), Numbered(0, 4), Numbered(4, 0)};

// A mirrored axis reads from Width - 1 - x: in the 3 x 2 picture, result column 0 comes from
// source column 2. With both flags false the result must equal the picture.
TEST(FlipPicture, MirrorsByTheIndexModel) {
    for (const GraphPicture& p : shapes) {
        for (const bool horizontal : {false, true}) {
            for (const bool vertical : {false, true}) {
                EXPECT_TRUE(Matches(FlipPicture(p, horizontal, vertical), p, p.Width, p.Height,
                                    [&](std::int64_t x, std::int64_t y) {
                                        return std::pair{horizontal ? p.Width - 1 - x : x,
                                                         vertical ? p.Height - 1 - y : y};
                                    }))
                    << p.Width << " x " << p.Height << " " << horizontal << vertical;
            }
        }
    }
}

// One quarter turn counterclockwise on screen: the top-right pixel goes to
// the top-left corner, the top-left one to the bottom-left.
TEST(TurnPicture, QuarterTurnsByTheIndexModel) {
    // modulo is the index into sources. Min is a multiple of four and so means no turn, Max leaves
    // 3, and -1 counts as three turns forward.
    const struct {
        std::int32_t turns;
        int modulo;
    } cases[] = {{0, 0},   {1, 1},       {2, 2},       {3, 3},      {4, 0},   {5, 1},
                 {-1, 3},  {-2, 2},      {-3, 1},      {-4, 0},     {Min, 0}, {Min + 1, 1},
                 {Max, 3}, {Max - 1, 2}, {Min + 3, 3}, {Max - 2, 1}};
    for (const GraphPicture& p : shapes) {
        for (const auto& c : cases) {
            const std::int64_t w = p.Width;
            const std::int64_t h = p.Height;
            // Each entry maps a result pixel back to its source, in order of 0 to 3 turns. For the
            // 3 x 2 picture turned once, the result is 2 x 3 and its pixel (1, 2) comes from (0,
            // 1).
            const Source sources[] = {
                [](std::int64_t x, std::int64_t y) {
                    return std::pair{x, y};
                },
                [&](std::int64_t x, std::int64_t y) {
                    return std::pair{w - 1 - y, x};
                },
                [&](std::int64_t x, std::int64_t y) {
                    return std::pair{w - 1 - x, h - 1 - y};
                },
                [&](std::int64_t x, std::int64_t y) {
                    return std::pair{y, h - 1 - x};
                },
            };
            const bool odd = c.modulo % 2 == 1;
            EXPECT_TRUE(
                Matches(TurnPicture(p, c.turns), p, odd ? h : w, odd ? w : h, sources[c.modulo]))
                << p.Width << " x " << p.Height << " turned " << c.turns;
        }
    }
    // This check does without the index model, so a mistake in the model's direction could not
    // hide the same mistake in the turn.
    const GraphPicture corner = Numbered(2, 1);
    EXPECT_EQ(TurnPicture(corner, 1).Pixels[0], corner.Pixels[1]) << "top-right to top-left";
}

// Whole division sends a block of factor x factor result pixels to one source pixel: at factor 2,
// result (5, 3) reads (2, 1). Factor 16 must still work, while 17 is among the refused.
TEST(ScalePicture, BlocksByTheIndexModel) {
    for (const GraphPicture& p : shapes) {
        for (const std::int32_t factor : {1, 2, 3, 16}) {
            EXPECT_TRUE(Matches(ScalePicture(p, factor), p, p.Width * factor, p.Height * factor,
                                [&](std::int64_t x, std::int64_t y) {
                                    return std::pair{x / factor, y / factor};
                                }))
                << p.Width << " x " << p.Height << " by " << factor;
        }
    }
}

struct Refused {
    const char* name;
    // Held as a function so that the transform runs inside the test's loop, not while the table is
    // built.
    std::function<GraphPicture()> make;
};

// The sides call for four pixels but only three are there, so a transform that went by the sides
// alone would read past the end.
GraphPicture Malformed() {
    return GraphPicture{2, 2, std::vector<GraphColor>(3)};
}

const Refused refused[] = {
    {"ScaleByZero", [] { return ScalePicture(Numbered(2, 2), 0); }},
    {"ScaleByMinusOne", [] { return ScalePicture(Numbered(2, 2), -1); }},
    {"ScaleBy17", [] { return ScalePicture(Numbered(2, 2), 17); }},
    {"ScaleByMin", [] { return ScalePicture(Numbered(2, 2), Min); }},
    {"ScaleByMax", [] { return ScalePicture(Numbered(2, 2), Max); }},
    {"ScaleOverASide",
     [] {
         // Doubling gives a side of 16386, while the zero height leaves no pixels to count, so
         // only the side can cause the refusal.
         return ScalePicture(GraphPicture{8193, 0, {}}, 2);
     }},
    {"ScaleOverThePixels", [] { return ScalePicture(Numbered(1025, 1025), 4); }},
    {"ScaleMalformed", [] { return ScalePicture(Malformed(), 1); }},
    {"FlipMalformed", [] { return FlipPicture(Malformed(), true, false); }},
    {"TurnMalformed", [] { return TurnPicture(Malformed(), 1); }},
    {"TurnNegativeWidth",
     [] {
         return TurnPicture(GraphPicture{-1, 0, {}}, 1);
     }},
    {"FlipOverASide",
     [] {
         return FlipPicture(GraphPicture{16385, 0, {}}, true, true);
     }},
};

// A refusal has both sides zero. That differs from an accepted picture without pixels, such as 0 x
// 4, which keeps its other side.
TEST(Transforms, RefusedGiveAnEmptyPicture) {
    for (const Refused& r : refused) {
        const GraphPicture result = r.make();
        EXPECT_TRUE(result.Width == 0 && result.Height == 0 && result.Pixels.empty()) << r.name;
    }
}

TEST(Transforms, QuarterTurnsModuloFour) {
    // C++ gives -1 % 4 as -1, so the remainder needs lifting into 0 to 3 before it can choose a
    // turn.
    EXPECT_EQ(graph::detail::QuarterTurns(Min), 0);
    EXPECT_EQ(graph::detail::QuarterTurns(Max), 3);
    EXPECT_EQ(graph::detail::QuarterTurns(-1), 3);
    EXPECT_EQ(TurnPicture(Numbered(0, 7), 1).Width, 7) << "0 x h turns into h x 0";
}

} // namespace
