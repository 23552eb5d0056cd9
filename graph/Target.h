// Drawing target internals: the picture that drawing goes to instead of the
// canvas while the program has begun one. WithBuffer (GraphState.h) finds its
// device context, BufferSize (Pixels.h) its size; the few operations that
// move a picture's pixels themselves reach its memory from here.
#pragma once

#include "GraphState.h"

#include <cstddef>
#include <cstdint>

namespace graph::detail {

// A picture as the drawing target: a memory device context over a top-down
// 32-bit DIB section, Width pixels a row. Its pixels are 0xTTRRGGBB: the
// transparency in the high byte, as in a GraphColor, with red and blue in the
// DIB's places. GDI writes 0 in the high byte of every pixel it draws, so
// what it touches becomes opaque, while copies into it (BitBlt,
// SetDIBitsToDevice) keep the byte.
struct TargetPicture {
    HDC DC;
    std::uint32_t* Bits;
    std::int32_t Width;
    std::int32_t Height;
};

// The picture whose device context dc is, while it is the target; null for
// any other device context, the canvas's among them.
const TargetPicture* PictureTarget(HDC dc);
// The address of the picture's pixel (x, y), once GDI has drawn everything it
// queued for the picture: its pixels are read and written directly from here on.
std::uint32_t* FlushedPixels(const TargetPicture& picture, std::int32_t x = 0, std::int32_t y = 0);
// A copy of the target's current font with antialiased quality, made once per
// font and freed with the target; null if it cannot be made.
HFONT SmoothFont(const TargetPicture& picture);

// Makes the canvas the target for its scope, with a picture as the target or
// not: what echoes input draws on the canvas and shows it.
class CanvasAsTarget {
  public:
    CanvasAsTarget() : picture_(GraphState.TargetDC) { GraphState.TargetDC = nullptr; }
    ~CanvasAsTarget() { GraphState.TargetDC = picture_; }
    CanvasAsTarget(const CanvasAsTarget&) = delete;
    CanvasAsTarget& operator=(const CanvasAsTarget&) = delete;

  private:
    HDC picture_;
};

// Swaps the low and third bytes of a pixel and keeps the high one: a colour
// with its transparency to a picture pixel and back.
constexpr std::uint32_t SwapKeepingTransparency(std::uint32_t pixel) {
    return (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
}
// The same for count pixels. from and to may be equal.
void SwapKeepingTransparency(const std::uint32_t* from, std::uint32_t* to, std::size_t count);
// Every way of doing it this processor can run, the plain one first, the
// fastest, which SwapKeepingTransparency uses, last.
struct SwapKeepingList {
    void (*Functions[3])(const std::uint32_t*, std::uint32_t*, std::size_t);
    std::size_t Count;
};
SwapKeepingList SwapKeepingFunctions();

} // namespace graph::detail
