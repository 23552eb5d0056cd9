// Picture decoding internals: the limits every picture keeps to, and what the
// last decode's memory counter saw. Pure: no window, no GDI, no Windows
// header, so the decoder builds and is fuzzed on its own.
#pragma once

#include "Graph.h"

#include <cstddef>
#include <cstdint>

namespace graph::detail {

inline constexpr std::int32_t PictureSideLimit = 16384;
inline constexpr std::int64_t PicturePixelLimit = std::int64_t{1} << 24;
// What one decode may hold allocated at once: stb_image's most for a picture
// within the limits is 448 MiB (an interlaced 16-bit RGBA PNG of 2^24 pixels),
// and 64 MiB more is the margin.
inline constexpr std::size_t DecodeMemoryLimit = std::size_t{512} << 20;

// True for a width x height picture within the limits (an empty one included).
bool PictureSizeAllowed(std::int64_t width, std::int64_t height);
// Width >= 0, Height >= 0 and exactly Width x Height pixels.
bool WellFormed(const GraphPicture& picture);

struct DecodeMemory {
    // The most the decoder held allocated at once.
    std::size_t Peak;
    // An allocation was refused because it would have passed DecodeMemoryLimit.
    bool Refused;
};
// The memory counter of the last DecodePicture call.
DecodeMemory LastDecodeMemory();

} // namespace graph::detail
