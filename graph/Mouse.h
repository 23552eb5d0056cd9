// Mouse internals: the click queue, the pointer position, the held buttons
// and the wheel's turns. The window thread writes them; the program's operations read them.
#pragma once

#include "GraphState.h"
#include "Input.h"
#include "InputQueue.h"

#include <cstddef>
#include <cstdint>

namespace graph::detail {

constexpr std::size_t ClickQueueCapacity = ClickQueueSize;
constexpr std::size_t MouseButtonCount = 3;
struct TMouseState {
    // Guards Position, Held and Wheel: the window thread writes them, the program reads.
    SRWLOCK Lock = SRWLOCK_INIT;
    GraphPoint Position{-1, -1};
    HeldTable<MouseButtonCount> Held;
    WheelCount Wheel;
    InputQueue<GraphClick, ClickQueueCapacity> Clicks;
};
extern TMouseState MouseState;
// The event the click queue's readers sleep on; GraphStart makes it before
// the window thread exists.
HANDLE& ClickQueueEvent();
// The button of a button message (MouseLeft...), or -1 for any other message.
std::int32_t ButtonOfMessage(UINT message);
// Whether a button message is a press.
bool IsButtonPress(UINT message);
// The client coordinates of a mouse message, signed: captured, the pointer may
// be left of or above the window.
GraphPoint PointOfMessage(LPARAM lParam);
void MouseButton(HWND window, UINT message, LPARAM lParam);
void MouseMove(LPARAM lParam);
// WM_MOUSEWHEEL: the vertical wheel only.
void MouseWheelTurned(WPARAM wParam);
// WM_CAPTURECHANGED; gaining is the window that takes the capture.
void MouseCaptureChanged(HWND window, HWND gaining);
void MouseFocusLost(HWND window);

} // namespace graph::detail
