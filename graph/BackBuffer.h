// Back buffer internals: rebuilt, painted and released on the window thread
// only. The buffer carries the canvas's size: the one place it is kept.
#pragma once

#include "GraphState.h"

#include <cstdint>

namespace graph::detail {

// The canvas's size, the size the buffer was made at. Written on the window
// thread under BufferLock together with BufferDC; the window thread reads it
// freely, any other thread under the lock.
struct TCanvas {
    std::int32_t Width;
    std::int32_t Height;
};
extern TCanvas Canvas;

// A new buffer of width x height holding the old one's top-left pixels, with
// default attributes. False, with the old buffer kept and nothing left behind,
// when its device context or bitmap cannot be made.
bool RebuildBuffer(HWND window, std::int32_t width, std::int32_t height);
void ReleaseBuffer();
// Copies the canvas into a device context of the window's client area, as the
// view shows it; under BufferLock, window thread only.
void PaintCanvas(HDC target, const RECT& client);
void PaintBuffer(HWND window);
// The canvas's size read under the lock; 0 x 0 without a buffer.
SIZE CanvasSize();

} // namespace graph::detail
