// Picture internals: which part of a picture lands in the buffer, and the
// blend, both pure and tested alone, apart from the platform calls.
#pragma once

#include "Graph.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace graph::detail {

// Picture pixel (SourceLeft + i, SourceTop + j) goes to buffer pixel
// (Left + i, Top + j), for 0 <= i < Width and 0 <= j < Height.
struct PictureClip {
    std::int32_t Left;
    std::int32_t Top;
    std::int32_t SourceLeft;
    std::int32_t SourceTop;
    std::int32_t Width;
    std::int32_t Height;
};
// The part of the source rectangle (sourceX, sourceY, width x height) of a
// pictureWidth x pictureHeight picture drawn at (x, y) that lies both in the
// picture and in a bufferWidth x bufferHeight buffer; empty when none does.
std::optional<PictureClip> ClipPicture(std::int32_t x, std::int32_t y, std::int32_t pictureWidth,
                                       std::int32_t pictureHeight, std::int32_t sourceX,
                                       std::int32_t sourceY, std::int32_t width,
                                       std::int32_t height, std::int32_t bufferWidth,
                                       std::int32_t bufferHeight);

// One channel: (source * (255 - t) + destination * t + 127) / 255.
constexpr std::uint32_t BlendChannel(std::uint32_t source, std::uint32_t destination,
                                     std::uint32_t t) {
    return (source * (255 - t) + destination * t + 127) / 255;
}
// A picture pixel over an opaque buffer colour; the result is opaque.
constexpr GraphColor BlendPixel(GraphColor source, GraphColor destination) {
    const std::uint32_t t = source >> 24;
    GraphColor blended = 0;
    for (int shift = 0; shift < 24; shift += 8)
        blended |= BlendChannel(source >> shift & 0xFF, destination >> shift & 0xFF, t) << shift;
    return blended;
}

// A picture pixel "over" a pixel that may be transparent too, both
// GraphColors, in integers with a = 255 - t on each side: with weights
// w_s = a_s * 255 and w_d = a_d * (255 - a_s), a_out = a_s + (w_d + 127) / 255
// and each channel (c_s * w_s + c_d * w_d + D / 2) / D for D = w_s + w_d.
// Dividing by the weights' own sum keeps every channel within 0.5 of the exact
// quotient and never over 255; nothing over nothing (D = 0) is GraphNoColor.
// Over an opaque pixel this is BlendPixel exactly, over an invisible one the
// source pixel.
constexpr GraphColor OverPixel(GraphColor source, GraphColor destination) {
    const std::uint32_t sourceAlpha = 255 - (source >> 24);
    const std::uint32_t sourceWeight = sourceAlpha * 255;
    const std::uint32_t destinationWeight = (255 - (destination >> 24)) * (255 - sourceAlpha);
    const std::uint32_t total = sourceWeight + destinationWeight;
    if (total == 0)
        return GraphNoColor;
    const std::uint32_t alpha = sourceAlpha + (destinationWeight + 127) / 255;
    GraphColor over = (255 - alpha) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t channel =
            ((source >> shift & 0xFF) * sourceWeight +
             (destination >> shift & 0xFF) * destinationWeight + total / 2) /
            total;
        over |= channel << shift;
    }
    return over;
}

// The two steps of drawing a row of picture pixels, each in one pass, each
// giving the DIB's order (0x00RRGGBB) that the buffer is written in:
// - Copy converts the opaque pixels at the start of the count, up to the
//   first one with any transparency, and gives how many it converted (count
//   when all are opaque); nothing from that pixel on is written;
// - Blend puts count pixels, as BlendPixel, over the buffer's DIB pixels under
//   (0x00RRGGBB, as the buffer holds them); out may be under itself.
struct PictureRowFunctions {
    std::size_t (*Copy)(const GraphColor* source, std::uint32_t* out, std::size_t count);
    void (*Blend)(const GraphColor* source, const std::uint32_t* under, std::uint32_t* out,
                  std::size_t count);
};
// Every way of doing them this processor can run, the plain one first.
struct PictureRowFunctionList {
    PictureRowFunctions Functions[4];
    std::size_t Count;
};
PictureRowFunctionList PictureRowFunctionsAvailable();

// True when none of the count pixels has any transparency.
bool AllOpaque(const GraphColor* pixels, std::size_t count);

// The whole buffer, read at its size in one step under the buffer lock; empty
// without a buffer. Runs out of memory with std::bad_alloc.
GraphPicture GrabBuffer();

} // namespace graph::detail
