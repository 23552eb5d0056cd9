// Back buffer internals: rebuilt and released on the window thread only,
// painted there and presented from the program's thread. The buffer carries
// the canvas's size: the one place it is kept.
#pragma once

#include "GraphState.h"

#include <cstdint>

namespace graph::detail {

// A new buffer of width x height holding the old one's top-left pixels, with
// default attributes. False, with the old buffer kept and nothing left behind,
// when its device context or bitmap cannot be made.
bool RebuildBuffer(std::int32_t width, std::int32_t height);
void ReleaseBuffer();
// A paint fills the whole border, since the region it paints may be any part
// of the client area; a present fills it only when it has moved.
enum class BorderFill { Always, Changed };
// Copies the canvas into a device context of the window's client area, as the
// view shows it, with black around a scaled view; under BufferLock.
void PaintCanvas(HDC target, const RECT& client, BorderFill fill);
// WM_PAINT, on the window thread.
void PaintBuffer(HWND window);
// The whole canvas into the window at once, on the program's thread, with no
// message to the window thread; nothing once the window is going.
void PresentCanvas(HWND window);
// The canvas's size read under the lock; 0 x 0 without a buffer.
SIZE CanvasSize();
// The canvas's size, the size the buffer was made at, for a caller that holds
// BufferLock or runs on the window thread, the one that writes it.
SIZE HeldCanvasSize();
// The canvas's pixels, top-down, HeldCanvasSize().cx apart, 0x00RRGGBB, once
// GDI has drawn what this thread queued; null without a buffer. Under
// BufferLock, as HeldCanvasSize.
std::uint32_t* HeldCanvasPixels();

} // namespace graph::detail
