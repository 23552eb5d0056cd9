// Window: the operations the program calls on the window itself (showing it,
// asking for a paint, the canvas's size, its title and pointer) and the
// placement rule that centres it.
//
// Runs on the program's thread, except that the window thread places the window
// once at start. Placing and showing send messages to the window, so BufferLock
// is never held here.
#include "Window.h"

#include "BackBuffer.h"
#include "Failure.h"
#include "Text.h"
#include "View.h"

#include <string>

namespace graph::detail {

std::optional<RECT> WindowPlacement(const RECT& workArea, std::int32_t width, std::int32_t height) {
    const auto centre = [](std::int64_t low, std::int64_t high, std::int64_t size) {
        const std::int64_t difference = high - low - size;
        return difference < 0 ? low : low + difference / 2;
    };
    const std::int64_t left = centre(workArea.left, workArea.right, width);
    const std::int64_t top = centre(workArea.top, workArea.bottom, height);
    return CheckedRect(left, top, left + width, top + height);
}

bool PlaceWindow(const RECT& area, std::int32_t width, std::int32_t height) {
    const HWND window = CurrentWindow();
    const std::optional<RECT> client = WindowPlacement(area, width, height);
    if (!window || !client)
        return false;
    RECT frame = *client;
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    // Placing must not activate: Wine makes even a hidden window the foreground
    // one, which takes the keyboard from whatever window the user is typing in.
    // ShowGraph is what brings the window to the front.
    return SetWindowPos(window, HWND_TOP, frame.left, frame.top, frame.right - frame.left,
                        frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

bool WindowShown() {
    const HWND window = CurrentWindow();
    return window && IsWindowVisible(window);
}

} // namespace graph::detail

using namespace graph::detail;

std::int32_t GraphWidth() {
    return CanvasSize().cx;
}

std::int32_t GraphHeight() {
    return CanvasSize().cy;
}

bool ShowGraph() {
    const FailureScope scope("ShowGraph");
    const HWND window = CurrentWindow();
    if (!window)
        return Fail(NoWindow);
    ShowWindow(window, SW_SHOW);
    if (!SetForegroundWindow(window))
        return Fail("the window is shown, but the system kept another window in the foreground");
    return true;
}

void Refresh() {
    // The paint reads the canvas's memory on the window thread: what GDI may
    // still hold back of this thread's drawing goes into it first.
    GdiFlush();
    // A null window would invalidate every window on the desktop.
    if (const HWND window = CurrentWindow())
        InvalidateRect(window, nullptr, FALSE);
}

bool GraphOpen() {
    // The window thread ends soon after its window is destroyed; either says
    // the window is gone.
    const HWND window = CurrentWindow();
    return window && IsWindow(window) && GraphState.ThreadHandle &&
           WaitForSingleObject(GraphState.ThreadHandle, 0) == WAIT_TIMEOUT;
}

void SetGraphTitle(std::string_view title) {
    const HWND window = CurrentWindow();
    if (!window)
        return;
    const std::string caption(title.substr(0, title.find('\0')));
    SetWindowTextA(window, caption.c_str());
}

void SetGraphTitle(std::u8string_view title) {
    const HWND window = CurrentWindow();
    if (!window)
        return;
    const std::string_view bytes(reinterpret_cast<const char*>(title.data()), title.size());
    if (const std::optional<WideText> caption = ToWide(CP_UTF8, 0, bytes))
        SetWindowTextW(window, caption->Chars.get());
}

void ShowMouseCursor(bool show) {
    // The window thread owns the pointer's shape while it is over the window.
    SetCursorHidden(CurrentWindow(), !show);
}
