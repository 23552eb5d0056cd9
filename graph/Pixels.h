// Pixel-block internals: block clipping and colour conversion, pure and
// tested alone, and the block path's entry points for the other sources that
// move pixels (pictures, files, fills), each run under the buffer lock on the
// buffer that WithBuffer gives.
#pragma once

#include "GraphState.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace graph::detail {

// The part of a pixel block that lies in a bufferWidth x bufferHeight buffer.
struct BlockClip {
    std::int32_t Left;
    std::int32_t Top;
    std::int32_t Width;
    std::int32_t Height;
    // Index in the block's pixels of the first one inside the buffer.
    std::size_t First;
};
// Clips a block width pixels wide, count / width whole rows tall, top-left at
// (x, y); empty when no pixel of it is inside the buffer or width <= 0.
std::optional<BlockClip> ClipBlock(std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::size_t count, std::int32_t bufferWidth,
                                   std::int32_t bufferHeight);
// Swaps the low and third bytes of each pixel and clears the high one:
// 0x00BBGGRR colours to DIB pixels 0x00RRGGBB and back. from and to may be equal.
void SwapRedBlue(const std::uint32_t* from, std::uint32_t* to, std::size_t count);
using SwapFunction = void (*)(const std::uint32_t*, std::uint32_t*, std::size_t);
// The same, one pixel at a time: what SwapRedBlue does without vector instructions.
void SwapRedBlueScalar(const std::uint32_t* from, std::uint32_t* to, std::size_t count);
// Every way of swapping this processor can run, the scalar one first.
struct SwapFunctionList {
    SwapFunction Functions[3];
    std::size_t Count;
};
SwapFunctionList SwapFunctions();
// Swaps the low and third bytes of a pixel and keeps the high one: a colour
// with its transparency to a picture target's pixel and back.
constexpr std::uint32_t SwapKeepingTransparency(std::uint32_t pixel) {
    return (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
}
// The same for count pixels. from and to may be equal.
void SwapKeepingTransparency(const std::uint32_t* from, std::uint32_t* to, std::size_t count);
// Every way of doing it this processor can run, the plain one first, the
// fastest, which SwapKeepingTransparency uses, last.
SwapFunctionList SwapKeepingFunctions();
// The swaps this processor runs best, chosen on first use. No constructor:
// usable from any static constructor.
struct TPixelState {
    SwapFunction Swap;        // for SwapRedBlue
    SwapFunction SwapKeeping; // for SwapKeepingTransparency
};
extern TPixelState PixelState;
// Pixels in one band: what works through the whole canvas in memory of its
// own, a fill, does so in bands of whole rows this large, one row at the least.
inline constexpr std::size_t BandPixels = std::size_t{1} << 20;
// The rows of one band of a block width pixels wide and height tall.
std::int32_t BandRows(std::int32_t width, std::int32_t height);

// The size in pixels of the target buffer is: a picture's while it is the
// target, else the canvas's, which its bitmap has; under the buffer lock. The
// one size every drawing operation uses.
SIZE BufferSize(HDC buffer);
// Reads the clip's rectangle, which lies in the buffer, into the block pixels
// (stride pixels a row), from pixel clip.First on; false without a buffer.
bool ReadBufferBlock(HDC buffer, const BlockClip& clip, GraphColor* pixels, std::size_t stride);
// The clip's rectangle in the target's own memory, in the DIB's order,
// top-down, stride pixels a row, to read and write in place while the lock is
// held; null without a buffer. A picture that is the target keeps its
// transparency in the high byte.
std::uint32_t* TargetDib(HDC buffer, const BlockClip& clip, std::size_t& stride);
// Writes the block's pixels from clip.First on into the clip's rectangle, as
// DrawPixels does; into a picture that is the target, high byte included.
void WriteBufferBlock(HDC buffer, const BlockClip& clip, const GraphColor* pixels,
                      std::size_t stride);

} // namespace graph::detail
