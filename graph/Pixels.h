// The block path's entry points for the other sources that move pixels
// (pictures, files). Each runs under the buffer lock, on the buffer that
// WithBuffer gives.
#pragma once

#include "GraphState.h"

#include <cstddef>
#include <cstdint>

namespace graph::detail {

// The buffer's size in pixels.
SIZE BufferSize(HDC buffer);
// Reads the clip's rectangle, which lies in the buffer, into the block pixels
// (stride pixels a row), from pixel clip.First on; false if the platform refused.
bool ReadBufferBlock(HDC buffer, const BlockClip& clip, GraphColor* pixels, std::size_t stride);
// Writes the block's pixels from clip.First on into the clip's rectangle, as DrawPixels does.
void WriteBufferBlock(HDC buffer, const BlockClip& clip, const GraphColor* pixels,
                      std::size_t stride);

// Writes clip.Width x clip.Height pixels already in the DIB's order
// (0x00RRGGBB), rows top down, into the clip's rectangle.
void WriteBufferDib(HDC buffer, const BlockClip& clip, const std::uint32_t* dib);

} // namespace graph::detail
