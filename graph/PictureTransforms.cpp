// Flips, quarter turns and whole scales: new pictures made from a picture's
// pixels alone, which never touch the drawing target. Every result keeps the
// picture limits; a malformed picture or a result over them gives an empty one.
#include "PictureTransforms.h"

#include "Failure.h"
#include "PictureDecoder.h"

#include <cstddef>
#include <new>

namespace graph::detail {

namespace {

// Well-formed and within the picture limits; else records why not.
bool Usable(const GraphPicture& picture) {
    if (!WellFormed(picture))
        return Fail(MalformedPicture);
    if (!PictureSizeAllowed(picture.Width, picture.Height))
        return Fail(PictureOverLimits);
    return true;
}

// A picture of that size whose pixel (x, y) is the source's pixel at
// from(x, y), an index into source.Pixels; empty without memory for it.
template <class From>
GraphPicture Mapped(const GraphPicture& source, std::int32_t width, std::int32_t height,
                    From from) {
    GraphPicture picture;
    try {
        picture.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return Fail<GraphPicture>("not enough memory");
    }
    picture.Width = width;
    picture.Height = height;
    std::size_t i = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x)
            picture.Pixels[i++] = source.Pixels[from(x, y)];
    }
    return picture;
}

} // namespace

std::int32_t QuarterTurns(std::int32_t quarterTurns) {
    // The low two bits are the value modulo 4 in two's complement, negative too.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(quarterTurns) & 3u);
}

} // namespace graph::detail

using namespace graph::detail;

GraphPicture FlipPicture(const GraphPicture& picture, bool horizontal, bool vertical) {
    const FailureScope scope("FlipPicture");
    if (!Usable(picture))
        return {};
    const std::int32_t w = picture.Width;
    const std::int32_t h = picture.Height;
    return Mapped(picture, w, h, [&](std::int32_t x, std::int32_t y) {
        const std::int32_t fromX = horizontal ? w - 1 - x : x;
        const std::int32_t fromY = vertical ? h - 1 - y : y;
        return static_cast<std::size_t>(fromY) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(fromX);
    });
}

GraphPicture TurnPicture(const GraphPicture& picture, std::int32_t quarterTurns) {
    const FailureScope scope("TurnPicture");
    if (!Usable(picture))
        return {};
    const std::int32_t w = picture.Width;
    const std::int32_t h = picture.Height;
    const auto at = [w](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(x);
    };
    // Counterclockwise on screen, y downward: one quarter turn takes the
    // top-right pixel to the top-left corner.
    switch (QuarterTurns(quarterTurns)) {
    case 1:
        return Mapped(picture, h, w,
                      [&](std::int32_t x, std::int32_t y) { return at(w - 1 - y, x); });
    case 2:
        return Mapped(picture, w, h,
                      [&](std::int32_t x, std::int32_t y) { return at(w - 1 - x, h - 1 - y); });
    case 3:
        return Mapped(picture, h, w,
                      [&](std::int32_t x, std::int32_t y) { return at(y, h - 1 - x); });
    default:
        return picture;
    }
}

GraphPicture ScalePicture(const GraphPicture& picture, std::int32_t factor) {
    const FailureScope scope("ScalePicture");
    if (!Usable(picture))
        return {};
    if (factor < 1 || factor > 16)
        return Fail<GraphPicture>({"the factor ", Decimal(factor), " is not 1 to 16"});
    const std::int64_t width = std::int64_t{picture.Width} * factor;
    const std::int64_t height = std::int64_t{picture.Height} * factor;
    if (!PictureSizeAllowed(width, height))
        return Fail<GraphPicture>({"the result, ", Decimal(width), " x ", Decimal(height),
                                   ", is larger than 16384 pixels on a side or 2^24 in all"});
    const std::int32_t w = picture.Width;
    return Mapped(picture, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                  [&](std::int32_t x, std::int32_t y) {
                      return static_cast<std::size_t>(y / factor) * static_cast<std::size_t>(w) +
                             static_cast<std::size_t>(x / factor);
                  });
}
