// Mouse: hands button presses and pointer positions from the window thread to
// the program.
//
// Positions are canvas pixels, mapped through the view in force when the
// message arrives. A press on the canvas is queued for ReadClick; one on the
// border around a scaled canvas is not. While any button is down the window
// has the mouse captured, so the release and the pointer's moves still arrive
// after the pointer has left the window. Losing the capture
// or the focus counts as releasing every button. The capture calls send
// messages, so they are made with no lock held.
#include "Mouse.h"

#include "BackBuffer.h"
#include "View.h"
#include "Window.h"

// Constant-initialised: the window thread starts before the dynamic
// initialisers of this source may have run.
namespace graph::detail {

constinit TMouseState MouseState;

HANDLE& ClickQueueEvent() {
    return MouseState.Clicks.NotEmpty;
}

namespace {

bool InClientArea(HWND window, GraphPoint point) {
    RECT client{};
    return GetClientRect(window, &client) && point.X >= client.left && point.X < client.right &&
           point.Y >= client.top && point.Y < client.bottom;
}

// The black border of a scaled view is no part of the canvas.
bool InCanvas(GraphPoint point) {
    const SIZE canvas = HeldCanvasSize();
    return point.X >= 0 && point.X < canvas.cx && point.Y >= 0 && point.Y < canvas.cy;
}

void ReleaseAllButtons() {
    ExclusiveLock guard(MouseState.Lock);
    MouseState.Held.Clear();
}

} // namespace

std::int32_t ButtonOfMessage(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return MouseLeft;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return MouseRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return MouseMiddle;
    default:
        return -1;
    }
}

bool IsButtonPress(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

GraphPoint PointOfMessage(LPARAM lParam) {
    const auto bits = static_cast<DWORD_PTR>(lParam);
    return GraphPoint{static_cast<short>(LOWORD(bits)), static_cast<short>(HIWORD(bits))};
}

void MouseMove(LPARAM lParam) {
    const GraphPoint point = ToCanvas(CurrentView(), PointOfMessage(lParam));
    ExclusiveLock guard(MouseState.Lock);
    MouseState.Position = point;
}

void MouseWheelTurned(WPARAM wParam) {
    const auto units = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(wParam)));
    ExclusiveLock guard(MouseState.Lock);
    MouseState.Wheel.Add(units);
}

void MouseButton(HWND window, UINT message, LPARAM lParam) {
    const std::int32_t button = ButtonOfMessage(message);
    const bool press = IsButtonPress(message);
    const GraphPoint client = PointOfMessage(lParam);
    const GraphPoint point = ToCanvas(CurrentView(), client);
    bool anyHeld = false;
    {
        ExclusiveLock guard(MouseState.Lock);
        MouseState.Position = point;
        MouseState.Held.Set(button, press);
        anyHeld = MouseState.Held.Any();
    }
    // Captured, a press may come from outside the client area: no click then.
    if (press && InClientArea(window, client) && InCanvas(point))
        MouseState.Clicks.Put(GraphClick{point.X, point.Y, button});
    const bool captured = GetCapture() == window;
    if (anyHeld && !captured)
        SetCapture(window);
    else if (!anyHeld && captured)
        ReleaseCapture();
}

void MouseCaptureChanged(HWND window, HWND gaining) {
    if (gaining != window)
        ReleaseAllButtons();
}

void MouseFocusLost(HWND window) {
    ReleaseAllButtons();
    if (GetCapture() == window)
        ReleaseCapture();
}

} // namespace graph::detail

using namespace graph::detail;

GraphClick ReadClick() {
    return MouseState.Clicks.Wait(GraphState.ThreadHandle, WindowShown)
        .value_or(GraphClick{-1, -1, -1});
}

bool MouseClicked() {
    return MouseState.Clicks.Waiting();
}

GraphPoint MousePosition() {
    ExclusiveLock guard(MouseState.Lock);
    return MouseState.Position;
}

std::int32_t MouseX() {
    return MousePosition().X;
}

std::int32_t MouseY() {
    return MousePosition().Y;
}

std::int32_t MouseWheel() {
    ExclusiveLock guard(MouseState.Lock);
    return MouseState.Wheel.TakeNotches();
}

bool MouseButtonHeld(std::int32_t button) {
    ExclusiveLock guard(MouseState.Lock);
    return MouseState.Held.Held(button);
}
