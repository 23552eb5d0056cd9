// Pictures on the buffer: the blend by its formula, clipping against a
// reference of the test's own, grabbing, colour keys, and round trips through
// files. What files decode to is checked by decode.sh against ImageMagick.
#include "FileSupport.h"
#include "TestSupport.h"

#include "Checksums.h"
#include "PatternFiles.h"
#include "PictureDecoder.h"
#include "PictureEncoder.h"
#include "Pictures.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace graph::detail;
using graphtest::FreshBuffer;
using graphtest::files::Folder;

// The ends of the 32-bit range, where a plain sum or difference of position, source and size would
// overflow. The clipping tests below place pictures there.
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

// Checked while compiling, so Rgb has to stay usable in a constant expression. 255, 128, 0 gives
// red 0xFF lowest, green 0x80 above it and blue 0 on top.
static_assert(Rgb(255, 128, 0) == 0x0080FF);
static_assert(Rgb(1, 2, 3) == 0x030201);

TEST(Rgb, RedInTheLowByteAndValuesModulo256) {
    EXPECT_EQ(Rgb(0x12, 0x34, 0x56), 0x563412u);
    const int tooMuch = 256 + 7;
    // The cast does the wrapping, before Rgb sees the value: 263 modulo 256 is 7.
    EXPECT_EQ(Rgb(static_cast<std::uint8_t>(tooMuch), 0, 0), 7u);
}

// A picture of random pixels that is the same for the same seed on every run, as the standard
// fixes what mt19937 gives. transparencyMask says which bits of the top byte stay random: the
// default keeps all eight, and 0 clears them, which makes every pixel opaque. Neither size may be
// negative, since the casts would turn it into a huge count.
GraphPicture Picture(std::int32_t width, std::int32_t height, std::uint32_t seed,
                     std::uint32_t transparencyMask = 0xFF000000) {
    std::mt19937 random(seed);
    GraphPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (GraphColor& pixel : picture.Pixels)
        pixel = static_cast<GraphColor>(random()) & (0x00FFFFFF | transparencyMask);
    return picture;
}

// The buffer's pixels row by row, so that (x, y) is at y * 640 + x. It takes the buffer to be 640
// x 480, so a test that asks FreshBuffer for another size must read it another way.
std::vector<GraphColor> Buffer() {
    std::vector<GraphColor> pixels(640 * 480);
    ReadPixels(0, 0, 640, pixels);
    return pixels;
}

// A background with every channel value somewhere.
void Background(std::uint32_t seed) {
    // The mask 0 leaves every top byte 0. DrawPixels lays the background, so that DrawPicture,
    // which these tests examine, has no part in the starting state.
    DrawPixels(0, 0, 640, Picture(640, 480, seed, 0).Pixels);
}

TEST(Blend, MatchesTheFormulaInEveryChannel) {
    FreshBuffer();
    const GraphColor backgrounds[] = {0x000000, 0xFFFFFF, 0x80FF01, 0x7F0080, 0x123456};
    const GraphColor sources[] = {0x000000, 0xFFFFFF, 0x01FE80, 0xABCDEF};
    const std::uint32_t ts[] = {0, 1, 127, 128, 254, 255};
    GraphPicture picture;
    // One row for each background and one column for each pair of source and t: 4 * 6 = 24 columns
    // by 5 rows. The loops below must keep the background outermost for the pixels to fall into
    // those rows.
    picture.Width = static_cast<std::int32_t>(std::size(sources) * std::size(ts));
    picture.Height = static_cast<std::int32_t>(std::size(backgrounds));
    std::vector<GraphColor> under;
    for (const GraphColor background : backgrounds) {
        for (const GraphColor source : sources) {
            for (const std::uint32_t t : ts) {
                // The shift binds tighter than the or, so t lands in the top byte above the
                // source's 24 bits. under grows in step, so the same index means the same pixel in
                // both.
                picture.Pixels.push_back(source | t << 24);
                under.push_back(background);
            }
        }
    }
    // The backgrounds must be in place first, because DrawPicture blends over what the buffer
    // holds.
    DrawPixels(10, 20, picture.Width, under);
    DrawPicture(10, 20, picture);
    std::vector<GraphColor> drawn(under.size());
    ReadPixels(10, 20, picture.Width, drawn);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const GraphColor s = picture.Pixels[i];
        const std::uint32_t t = s >> 24;
        for (int shift = 0; shift < 24; shift += 8) {
            // Written out here instead of calling BlendPixel, so that BlendPixel, the reference of
            // the later tests, is not measured against itself. The 127 rounds to the nearest:
            // source 255 over 0 at t = 127 gives (255 * 128 + 127) / 255 = 32767 / 255 = 128.
            const std::uint32_t expected =
                ((s >> shift & 0xFF) * (255 - t) + (under[i] >> shift & 0xFF) * t + 127) / 255;
            EXPECT_EQ(drawn[i] >> shift & 0xFF, expected)
                << "pixel " << i << " channel " << shift / 8 << " t " << t;
        }
    }
    // t = 0 writes the source exactly; t = 255 leaves the buffer exactly.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // The loop above compares only the 24 colour bits. Here whole values are compared, so the
        // top byte read back must be 0 as well.
        const std::uint32_t t = picture.Pixels[i] >> 24;
        if (t == 0) {
            EXPECT_EQ(drawn[i], picture.Pixels[i]) << i;
        } else if (t == 255) {
            EXPECT_EQ(drawn[i], under[i]) << i;
        }
    }
}

// Swaps red and blue and drops the top byte, from 0x00BBGGRR to the DIB's 0x00RRGGBB: 0x80FF01
// becomes 0x01FF80. The tests below use it to state what a row function must write.
std::uint32_t Dib(GraphColor colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

// Every way of converting and blending rows that this processor runs gives
// BlendPixel's result over the DIB's pixels, in the DIB's order, at every
// length (the vector ones finish a row one pixel at a time).
TEST(PictureRows, EveryWayOfBlendingAgrees) {
    // Only the flat run of pixels matters here, so the picture is one column. 4099 is 4096 + 3,
    // which leaves three pixels over after steps of 4, 8 or 16.
    const GraphPicture source = Picture(1, 4099, 1);
    const GraphPicture under = Picture(1, 4099, 2, 0);
    std::vector<std::uint32_t> underDib(under.Pixels.size());
    std::transform(under.Pixels.begin(), under.Pixels.end(), underDib.begin(), Dib);
    const PictureRowFunctionList available = PictureRowFunctionsAvailable();
    for (std::size_t f = 0; f < available.Count; ++f) {
        // Around a step of four pixels: 3 stays below it, 4 fills it, 5 and 17 leave one over. At
        // 0 there is nothing to compare, and the call only has to return.
        for (const std::size_t count : {0u, 1u, 3u, 4u, 5u, 17u, 4099u}) {
            std::vector<std::uint32_t> out(count);
            available.Functions[f].Blend(source.Pixels.data(), underDib.data(), out.data(), count);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(out[i], Dib(BlendPixel(source.Pixels[i], under.Pixels[i])))
                    << "functions " << f << " count " << count << " pixel " << i;
            // In place, as DrawPicture blends.
            std::vector<std::uint32_t> inPlace(
                underDib.begin(), underDib.begin() + static_cast<std::ptrdiff_t>(count));
            // The row under the picture and the output are the same memory here, so a function
            // must read each pixel below before it writes that place.
            available.Functions[f].Blend(source.Pixels.data(), inPlace.data(), inPlace.data(),
                                         count);
            EXPECT_EQ(inPlace, out);
        }
    }
}

// Each way converts the opaque pixels before the first transparent one and
// writes nothing from there on: DrawPicture blends the rest of the row over
// what it holds.
TEST(PictureRows, EveryWayOfCopyingStopsAtTheFirstTransparency) {
    // Dib leaves the top byte 0, so no converted pixel can equal this value, and a stray write
    // always shows.
    constexpr std::uint32_t Untouched = 0xDEADBEEF;
    const GraphPicture opaque = Picture(1, 37, 3, 0);
    const PictureRowFunctionList available = PictureRowFunctionsAvailable();
    for (std::size_t f = 0; f < available.Count; ++f) {
        std::vector<std::uint32_t> out(37, Untouched);
        // Copy returns how many pixels it converted. With no transparency that is the whole row.
        ASSERT_EQ(available.Functions[f].Copy(opaque.Pixels.data(), out.data(), 37), 37u);
        for (std::size_t i = 0; i < 37; ++i)
            EXPECT_EQ(out[i], Dib(opaque.Pixels[i])) << "functions " << f << " pixel " << i;
        // The first pixel, both sides of a step of four, one inside the row, and the last two. 37
        // is 36 + 1, so the pixel at 36 is left over after steps of four.
        for (const std::size_t at : {0u, 3u, 4u, 9u, 35u, 36u}) {
            // The smallest transparency, the top bit alone and the largest: a function that looked
            // only at the sign bit, or only for 255, would miss one of them.
            for (const GraphColor t : {0x01000000u, 0x80000000u, 0xFF000000u}) {
                GraphPicture one = opaque;
                one.Pixels[at] |= t;
                // The round before left converted pixels in out, which would hide a write past the
                // stop.
                std::fill(out.begin(), out.end(), Untouched);
                ASSERT_EQ(available.Functions[f].Copy(one.Pixels.data(), out.data(), 37), at)
                    << "functions " << f << " at " << at << " t " << (t >> 24);
                for (std::size_t i = 0; i < 37; ++i)
                    EXPECT_EQ(out[i], i < at ? Dib(one.Pixels[i]) : Untouched)
                        << "functions " << f << " at " << at << " pixel " << i;
            }
        }
    }
}

TEST(PictureRows, AllOpaqueSeesAnyTransparencyAtEveryLength) {
    for (const std::size_t count : {0u, 1u, 3u, 4u, 5u, 17u}) {
        // One pixel more than is asked about, so that count 0 still passes a pointer to a real
        // pixel. No pixels at all count as opaque.
        const GraphPicture opaque = Picture(1, static_cast<std::int32_t>(count) + 1, 5, 0);
        EXPECT_TRUE(AllOpaque(opaque.Pixels.data(), count)) << "count " << count;
        for (std::size_t at = 0; at < count; ++at) {
            GraphPicture one = opaque;
            // The lowest bit of the top byte alone must be seen, at each place in turn, those
            // after the last full step included.
            one.Pixels[at] |= 0x01000000u;
            EXPECT_FALSE(AllOpaque(one.Pixels.data(), count)) << "count " << count << " at " << at;
        }
    }
}

TEST(DrawPicture, AnOpaquePictureDrawsAsDrawPixels) {
    const GraphPicture picture = Picture(123, 77, 3, 0);
    FreshBuffer();
    Background(4);
    // This placement is cut on two sides: 20 columns are left of the buffer, and rows 430 to 506
    // run 27 past the bottom, so 103 x 50 pixels show. The second one lies wholly inside.
    DrawPixels(-20, 430, picture.Width, picture.Pixels);
    DrawPixels(300, 100, picture.Width, picture.Pixels);
    const std::vector<GraphColor> expected = Buffer();
    FreshBuffer();
    // The same seed as before gives the same background, so any difference comes from the drawing.
    Background(4);
    DrawPicture(-20, 430, picture);
    DrawPicture(300, 100, picture);
    EXPECT_TRUE(graphtest::SamePixels(Buffer(), expected, 640));
}

// The reference: each buffer pixel that some picture pixel of the rectangle
// lands on, worked out in 64 bits, blended by BlendPixel.
std::vector<GraphColor> Expected(std::vector<GraphColor> buffer, std::int64_t x, std::int64_t y,
                                 const GraphPicture& picture, std::int64_t sourceX,
                                 std::int64_t sourceY, std::int64_t width, std::int64_t height) {
    // It walks the buffer's pixels and asks of each which picture pixel falls there, so it needs
    // no clipping of its own and takes the same 307,200 steps however large the rectangle is. At x
    // = -48, column 0 shows picture column 48, and a width of 96 ends before column 48.
    for (std::int64_t by = 0; by < 480; ++by) {
        for (std::int64_t bx = 0; bx < 640; ++bx) {
            const std::int64_t i = bx - x;
            const std::int64_t j = by - y;
            const std::int64_t px = sourceX + i;
            const std::int64_t py = sourceY + j;
            // A width or height of zero or less draws nothing, because an i that is not negative
            // is already at or past the width.
            if (i < 0 || j < 0 || i >= width || j >= height || px < 0 || py < 0 ||
                px >= picture.Width || py >= picture.Height)
                continue;
            GraphColor& under = buffer[static_cast<std::size_t>(by * 640 + bx)];
            under = BlendPixel(picture.Pixels[static_cast<std::size_t>(py * picture.Width + px)],
                               under);
        }
    }
    return buffer;
}

// Where the rectangle goes in the buffer, then the part of the picture it takes. The name marks
// the case in a failure's output.
struct Placement {
    const char* name;
    std::int32_t x, y, sourceX, sourceY, width, height;
};

TEST(DrawPicture, ClipsAtEveryEdgeOfTheBufferAndThePicture) {
    const GraphPicture sheet = Picture(96, 64, 5);
    // FrameStartingBeforeThePicture shows its first pixel at 58, 72, since the 8 columns and 12
    // rows before the picture are skipped, not closed up. FarLeftWideSource draws nothing by a
    // single column: its rectangle ends with buffer column 8, while the picture's column 0 would
    // fall on column 9.
    const Placement cases[] = {
        {"WholeSheet", 100, 100, 0, 0, 96, 64},
        {"HalfOutsideLeft", -48, 200, 0, 0, 96, 64},
        {"HalfOutsideTop", 300, -32, 0, 0, 96, 64},
        {"HalfOutsideRight", 592, 200, 0, 0, 96, 64},
        {"HalfOutsideBottom", 300, 448, 0, 0, 96, 64},
        {"OutsideEveryCorner", -10, -10, 0, 0, 700, 500},
        {"OneFrame", 50, 60, 32, 0, 32, 32},
        {"FrameCutByThePicturesRight", 50, 60, 80, 16, 32, 32},
        {"FrameCutByThePicturesBottom", 50, 60, 16, 48, 32, 32},
        {"FrameStartingBeforeThePicture", 50, 60, -8, -12, 32, 32},
        {"FrameBeyondThePicture", 50, 60, 96, 0, 32, 32},
        {"FrameCutByBothEdges", 630, 470, 70, 40, 40, 40},
        {"NoWidth", 50, 60, 0, 0, 0, 32},
        {"NegativeHeight", 50, 60, 0, 0, 32, -1},
        {"AtMinimum", Min, Min, 0, 0, 96, 64},
        {"AtMaximum", Max, Max, 0, 0, 96, 64},
        {"SourceAtMinimumReachesBack", 0, 0, Min, Min, Max, Max},
        {"SourceAtMaximum", 0, 0, Max, Max, Max, Max},
        {"SizesAtMaximum", 10, 10, 0, 0, Max, Max},
        {"PositionAndSourceAtMinimum", Min, Min, Min, Min, Max, Max},
        {"SourceBeforeAndPositionAfter", -5, -5, -Max, -Max, Max, Max},
        {"SizesAtMinimum", 10, 10, 0, 0, Min, Min},
        {"FarLeftWideSource", Min + 10, 0, -Max, 0, Max, 64},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.name);
        FreshBuffer();
        Background(6);
        // Read before DrawPicture runs, since the reference needs the buffer as it was below the
        // picture.
        const std::vector<GraphColor> expected =
            Expected(Buffer(), c.x, c.y, sheet, c.sourceX, c.sourceY, c.width, c.height);
        // A case that takes the whole sheet goes through the short overload and the others through
        // the long one, so the table covers both.
        if (c.sourceX == 0 && c.sourceY == 0 && c.width == 96 && c.height == 64)
            DrawPicture(c.x, c.y, sheet);
        else
            DrawPicture(c.x, c.y, sheet, c.sourceX, c.sourceY, c.width, c.height);
        EXPECT_TRUE(graphtest::SamePixels(Buffer(), expected, 640));
    }
}

TEST(ClipPicture, NeverOverflowsAtTheExtremes) {
    const std::int32_t values[] = {Min, Min + 1, -1, 0, 1, 639, 640, Max - 1, Max};
    for (const std::int32_t a : values) {
        for (const std::int32_t b : values) {
            // a is the position and b the source's left, with the largest width, over a picture of
            // 96 x 64 and a buffer of 640 x 480. Every pair of the nine values is tried.
            const std::optional<PictureClip> clip =
                ClipPicture(a, 0, 96, 64, b, 0, Max, 64, 640, 480);
            // No clip means nothing is to be drawn, as at a = 640, so there are no bounds to
            // check.
            if (!clip)
                continue;
            SCOPED_TRACE(testing::Message() << a << ", " << b);
            EXPECT_GE(clip->Left, 0);
            // Widened before adding, so that the check cannot itself overflow and pass by
            // accident.
            EXPECT_LE(std::int64_t{clip->Left} + clip->Width, 640);
            EXPECT_GE(clip->SourceLeft, 0);
            EXPECT_LE(std::int64_t{clip->SourceLeft} + clip->Width, 96);
            // Both left edges must move by the same amount, or the picture would shift as it is
            // cut. For a = -1 and b = 0, Left is 0 and SourceLeft 1, and both differences are 1.
            EXPECT_EQ(std::int64_t{clip->Left} - a, std::int64_t{clip->SourceLeft} - b);
        }
    }
}

TEST(DrawPicture, LeavesThePenBrushAndFontAlone) {
    FreshBuffer();
    SetPenColor(0x123456);
    SetBrushColor(0x654321);
    // The handles selected into the buffer's DC, read under the guard. The guard ends with the
    // call, so it is not held while DrawPicture runs.
    const auto objects = [] {
        BufferGuard guard;
        return std::vector<HGDIOBJ>{GetCurrentObject(GraphState.BufferDC, OBJ_PEN),
                                    GetCurrentObject(GraphState.BufferDC, OBJ_BRUSH),
                                    GetCurrentObject(GraphState.BufferDC, OBJ_FONT)};
    };
    const std::vector<HGDIOBJ> before = objects();
    DrawPicture(5, 5, Picture(20, 20, 7));
    EXPECT_EQ(objects(), before);
}

TEST(GrabPicture, OpaqueInsideAndNoColourOutside) {
    FreshBuffer();
    Background(8);
    const std::vector<GraphColor> buffer = Buffer();
    // Cut at the right and the top: columns 10 to 19 and rows 0 to 2 of the grab lie outside the
    // buffer, which leaves 10 x 7 pixels with a colour.
    const GraphPicture grabbed = GrabPicture(630, -3, 20, 10);
    ASSERT_EQ(grabbed.Width, 20);
    ASSERT_EQ(grabbed.Height, 10);
    ASSERT_EQ(grabbed.Pixels.size(), 200u);
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 20; ++i) {
            const int x = 630 + i;
            const int y = -3 + j;
            // The test comes first in the conditional, so the buffer is indexed only for places
            // inside it.
            const GraphColor expected = x < 640 && y >= 0 ? buffer[y * 640 + x] : GraphNoColor;
            EXPECT_EQ(grabbed.Pixels[j * 20 + i], expected) << i << ", " << j;
        }
    }
    // Drawn back, the pixels outside are invisible: the buffer stays as it was.
    DrawPicture(630, -3, grabbed);
    EXPECT_TRUE(graphtest::SamePixels(Buffer(), buffer, 640));
}

TEST(GrabPicture, NothingWithoutABuffer) {
    FreshBuffer();
    HDC buffer = nullptr;
    {
        BufferGuard guard;
        // The DC is kept in the local variable while the state holds null. The guard is released
        // before GrabPicture is called.
        std::swap(buffer, GraphState.BufferDC);
    }
    const GraphPicture grabbed = GrabPicture(0, 0, 10, 10);
    {
        BufferGuard guard;
        // Put back before the checks below, so that a failing one cannot leave later tests without
        // their buffer.
        std::swap(buffer, GraphState.BufferDC);
    }
    EXPECT_EQ(grabbed.Width, 0);
    EXPECT_TRUE(grabbed.Pixels.empty());
}

TEST(MakeTransparent, KeysTheLow24BitsAndKeepsTheColour) {
    GraphPicture picture;
    picture.Width = 5;
    picture.Height = 1;
    picture.Pixels = {0xFF00FF, 0x7FFF00FF, 0x00FF00, 0xFE00FF, 0xFFFF00FF};
    // The key's 0xAA must be ignored, so 0xFF00FF matches with any top byte and gets 255 there.
    // 0xFE00FF is one step away in blue and stays.
    MakeTransparent(picture, 0xAAFF00FF);
    EXPECT_EQ(picture.Pixels,
              (std::vector<GraphColor>{0xFFFF00FF, 0xFFFF00FF, 0x00FF00, 0xFE00FF, 0xFFFF00FF}));
    GraphPicture malformed = picture;
    // Five pixels no longer fit 4 x 1. The key below does occur among them, so unchanged pixels
    // show that the picture was refused, not that nothing matched.
    malformed.Width = 4;
    const GraphPicture before = malformed;
    MakeTransparent(malformed, 0x00FF00);
    EXPECT_EQ(malformed.Pixels, before.Pixels);
}

bool SamePicture(const GraphPicture& a, const GraphPicture& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels;
}

TEST(SavePicture, AGrabComesBackThroughPngAndBmp) {
    FreshBuffer();
    Background(9);
    // The rectangle lies wholly inside the buffer, so each pixel is opaque and a BMP can carry it
    // too.
    const GraphPicture grabbed = GrabPicture(13, 17, 301, 203);
    Folder folder("graph-pictures-");
    for (const char* name : {"grab.png", "grab.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(SavePicture(folder / name, grabbed));
        EXPECT_TRUE(SamePicture(LoadPicture(folder / name), grabbed));
        const std::string path = folder / name;
        // The same path once more as UTF-8 text, which must reach the same file as the plain
        // string.
        EXPECT_TRUE(SamePicture(LoadPicture(std::u8string(path.begin(), path.end())), grabbed));
    }
}

TEST(SavePicture, TransparencyComesBackThroughPng) {
    GraphPicture picture = Picture(37, 23, 10);
    picture.Pixels[0] = GraphNoColor;
    // Invisible, yet with a colour: the file must keep the colour under full transparency, not
    // only the fact that the pixel cannot be seen.
    picture.Pixels[1] = 0xFF123456;
    Folder folder("graph-pictures-");
    ASSERT_TRUE(SavePicture(folder / "sprite.png", picture));
    EXPECT_TRUE(SamePicture(LoadPicture(folder / "sprite.png"), picture));
    // A BMP is opaque: the colours stay, the transparency goes.
    ASSERT_TRUE(SavePicture(folder / "sprite.bmp", picture));
    GraphPicture opaque = picture;
    for (GraphColor& pixel : opaque.Pixels)
        pixel &= 0x00FFFFFF;
    EXPECT_TRUE(SamePicture(LoadPicture(folder / "sprite.bmp"), opaque));
}

TEST(SavePicture, EmptyAndMalformedPicturesCreateNothing) {
    Folder folder("graph-pictures-");
    GraphPicture tooFew = Picture(4, 4, 11);
    // 15 pixels are left for 4 x 4.
    tooFew.Pixels.pop_back();
    GraphPicture tooWide = Picture(1, 1, 11);
    tooWide.Width = 16385;
    tooWide.Height = 0;
    for (const GraphPicture& picture : {GraphPicture{}, tooFew, tooWide}) {
        EXPECT_FALSE(SavePicture(folder / "p.png", picture));
        EXPECT_FALSE(SavePicture(folder / "p.bmp", picture));
    }
    // A refusal must come before the file is opened for writing, or an empty one would be left
    // behind.
    EXPECT_TRUE(folder.Names().empty());
}

// SaveGraph is SavePicture of the whole buffer: the same bytes as the
// 3-channel encoding of the buffer's pixels read another way.
TEST(SaveGraph, WritesTheBytesOfTheBuffersThreeChannelEncoding) {
    FreshBuffer(301, 203);
    Background(12);
    Folder folder("graph-pictures-");
    const std::vector<std::uint32_t> dib = graphtest::BufferPixels();
    std::vector<unsigned char> rgb;
    for (const std::uint32_t pixel : dib) {
        // A DIB pixel has red in bits 16 to 23, so these shifts give the bytes in the order red,
        // green, blue.
        rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.push_back(static_cast<unsigned char>(pixel));
    }
    for (const auto format : {PictureFormat::Png, PictureFormat::Bmp}) {
        const std::string name = format == PictureFormat::Png ? "graph.png" : "graph.bmp";
        ASSERT_TRUE(SaveGraph(folder / name));
        std::string expected;
        EncodePicture(
            format, 301, 203, 3, rgb.data(),
            [](void* context, void* data, int size) {
                static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                           static_cast<std::size_t>(size));
            },
            &expected);
        EXPECT_EQ(graphtest::files::ReadFile(folder / name), expected) << name;
    }
}

// Every length around the steps of 8, 16 and 64 bytes and the modulus's
// runs, from every alignment, each way of working out, against the tests'
// bit-by-bit reference.
TEST(Checksums, AgreeWithTheBitByBitReference) {
    const std::string nine = "123456789";
    const auto* check = reinterpret_cast<const unsigned char*>(nine.data());
    // The well-known check values of both sums for these nine digits, independent of the library
    // and of the tests' reference. The low half of the Adler-32 can be followed by hand: 1 plus
    // the character codes 49 to 57 is 478, or 0x01DE.
    EXPECT_EQ(Crc32(check, 9), 0xCBF43926u);
    EXPECT_EQ(Adler32(check, 9), 0x091E01DEu);
    std::mt19937 random(13);
    // Eight more than the longest size, so that the latest start, at 7, still stays inside.
    std::vector<unsigned char> bytes(100008);
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(random());
    for (const std::size_t size :
         {0u,  1u,  7u,   8u,   9u,   15u,   16u,   17u,   63u,    64u,
          65u, 80u, 127u, 128u, 129u, 5551u, 5552u, 5553u, 11105u, 100000u}) {
        for (std::size_t at = 0; at < 8; ++at) {
            SCOPED_TRACE(testing::Message() << size << " bytes from " << at);
            const std::uint32_t crc = picturetest::TestCrc(bytes.data() + at, size);
            // Both ways return the register before the final inversion that TestCrc includes,
            // hence the complement.
            EXPECT_EQ(~Crc32Scalar(bytes.data() + at, size), crc);
            EXPECT_EQ(~Crc32Folded(bytes.data() + at, size), crc);
            const std::uint32_t adler = picturetest::TestAdler(bytes.data() + at, size);
            EXPECT_EQ(Adler32Scalar(bytes.data() + at, size), adler);
            EXPECT_EQ(Adler32Sse2(bytes.data() + at, size), adler);
        }
    }
    for (const auto adler32 : {Adler32Scalar, Adler32Sse2}) {
        // The sum over the first 6000 bytes is the starting value for the rest, and must give the
        // same as one run. The 1 is written out because a default argument does not carry through
        // a function pointer.
        EXPECT_EQ(adler32(bytes.data() + 6000, 94000, adler32(bytes.data(), 6000, 1)),
                  adler32(bytes.data(), 100000, 1));
    }
    // The sums at their largest: every byte 255.
    const std::vector<unsigned char> full(100000, 255);
    EXPECT_EQ(Adler32Sse2(full.data(), full.size()),
              picturetest::TestAdler(full.data(), full.size()));
}

// What CopyRows reads from: three bytes a pixel, rows one after another without padding.
struct Samples {
    std::int32_t Width;
    std::vector<unsigned char> Rgb;
};

// Gives the encoder count rows from row top on. At width 37 a row is 111 bytes, so 5 rows from row
// 5 are the 555 bytes that start at 555. Nothing is checked here: context must be a Samples, and
// the rows asked for must exist in it.
bool CopyRows(void* context, int top, int count, unsigned char* samples) {
    const Samples& from = *static_cast<const Samples*>(context);
    const auto row = static_cast<std::size_t>(from.Width) * 3;
    std::copy_n(from.Rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(top)),
                row * static_cast<std::size_t>(count), samples);
    return true;
}

// Collects the encoder's output in the std::string that context points to, each piece after the
// last, so the pieces may be of any size.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// In any bands, the row BMP is the whole-picture encoder's file byte for
// byte, and the row PNG decodes to the picture (ImageMagick reads both at
// sizes past the limits: files_decode_over_the_picture_limits).
TEST(EncodePictureInRows, TheSameFileInAnyBands) {
    // Opaque, since three channels have no room for transparency and the decoded PNG is compared
    // with this picture whole.
    const GraphPicture picture = Picture(37, 23, 14, 0);
    Samples samples{37, {}};
    for (const GraphColor pixel : picture.Pixels) {
        samples.Rgb.insert(samples.Rgb.end(), {static_cast<unsigned char>(pixel),
                                               static_cast<unsigned char>(pixel >> 8),
                                               static_cast<unsigned char>(pixel >> 16)});
    }
    std::string whole;
    ASSERT_TRUE(EncodePicture(PictureFormat::Bmp, 37, 23, 3, samples.Rgb.data(), Append, &whole));
    // Single rows, bands that leave 3 of the 23 rows for the last, the whole picture exactly, and
    // a band taller than the picture.
    for (const int band : {1, 5, 23, 100}) {
        SCOPED_TRACE(testing::Message() << band << " rows a band");
        std::string bmp;
        ASSERT_TRUE(EncodePictureInRows(PictureFormat::Bmp, 37, 23, band, CopyRows, &samples,
                                        Append, &bmp));
        EXPECT_EQ(bmp, whole);
        std::string png;
        ASSERT_TRUE(EncodePictureInRows(PictureFormat::Png, 37, 23, band, CopyRows, &samples,
                                        Append, &png));
        EXPECT_TRUE(SamePicture(DecodePicture(png.data(), png.size()), picture));
    }
}

// A header that claims the most pixels is refused before anything is
// allocated for them; one within the limits decodes.
TEST(DecodePicture, RefusesSizesOverTheLimitsBeforeAllocating) {
    const auto bmp = [](std::int32_t width, std::int32_t height) {
        // The 54 bytes of the two headers and one row of one 24-bit pixel, padded from 3 bytes to
        // 4. That makes 1 x 1 a complete file, while the larger sizes claim far more than is
        // there.
        std::vector<unsigned char> file(54 + 4, 0);
        const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                file[at + i] = static_cast<unsigned char>(value >> (8 * i));
        };
        file[0] = 'B';
        file[1] = 'M';
        put(2, static_cast<std::uint32_t>(file.size()), 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, static_cast<std::uint32_t>(width), 4);
        put(22, static_cast<std::uint32_t>(height), 4);
        put(26, 1, 2);
        put(28, 24, 2);
        return file;
    };
    // 16385 is one past the longest side. 4097 x 4096 has both sides within it, but its 16,781,312
    // pixels are 4096 more than 2 to the power 24.
    const struct {
        std::int32_t width, height;
        bool decoded;
    } cases[] = {
        {1, 1, true},      {16384, 16384, false}, {16385, 1, false},
        {1, 16385, false}, {4097, 4096, false},   {-1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::vector<unsigned char> file = bmp(c.width, c.height);
        const GraphPicture picture = DecodePicture(file.data(), file.size());
        EXPECT_EQ(!picture.Pixels.empty(), c.decoded);
        if (!c.decoded) {
            // The refusal alone would not show when it came. At four bytes a pixel, 16384 x 16384
            // would take 1 GiB, so a peak below 1 MiB means that the pixels were never allocated.
            EXPECT_LT(LastDecodeMemory().Peak, std::size_t{1} << 20);
        }
    }
}

} // namespace
