// Stress: the program's thread draws and refreshes without pause while a third
// thread resizes the shown window back and forth and then closes it. The
// program must neither crash nor hang, WaitForKey must return once the window
// is gone, and the exit code is 0.
//
// Arguments: the number of resizes (default 10000), then "wait" to call
// WaitForKey as soon as the close is posted, or "draw" (default) to go on
// drawing until the window thread has ended, through the buffer's release.
#include "GraphState.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

using namespace graph::detail;

namespace {

constexpr ULONGLONG DrawingLimitMs = 60000;

int resizes = 10000;
std::atomic<bool> closePosted{false};

DWORD WINAPI Resizer(LPVOID) {
    const HWND window = GraphState.WindowHandle;
    for (int i = 0; i < resizes; ++i) {
        const bool large = i % 2 == 0;
        SetWindowPos(window, nullptr, 0, 0, large ? 800 : 640, large ? 600 : 480,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    closePosted = true;
    return 0;
}

bool WindowThreadRunning() {
    return WaitForSingleObject(GraphState.ThreadHandle, 0) == WAIT_TIMEOUT;
}

void DrawFrame(int i) {
    SetPenColor(static_cast<GraphColor>(i * 0x010203));
    DrawLine(0, i % 480, 639, 479 - i % 480);
    SetBrushColor(static_cast<GraphColor>(i * 0x030201));
    DrawCircle(320, 240, 10 + i % 200);
    DrawArc(320, 240, 150, 100, 0.01f * static_cast<float>(i), 3.0f);
    if (i % 16 == 0)
        SelectFont("Arial", 12 + i % 10, 400, false, false, false, 0);
    WriteText(10, 10, "stress");
    DrawPixel(i % 640, i % 480, 0x00FF00);
    Refresh();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        resizes = std::atoi(argv[1]);
    const bool waitAtClose = argc > 2 && std::strcmp(argv[2], "wait") == 0;
    if (!GraphState.WindowHandle)
        return 2;
    // Shown without taking the focus; drawing is what is under stress here.
    ShowWindow(GraphState.WindowHandle, SW_SHOWNA);
    const HANDLE resizer = CreateThread(nullptr, 0, Resizer, nullptr, 0, nullptr);
    if (!resizer)
        return 3;
    const ULONGLONG deadline = GetTickCount64() + DrawingLimitMs;
    for (int i = 0; waitAtClose ? !closePosted : WindowThreadRunning(); ++i) {
        if (GetTickCount64() > deadline)
            return 4;
        DrawFrame(i);
    }
    WaitForKey();
    if (WindowThreadRunning())
        return 5;
    // No buffer is left: drawing does nothing.
    DrawFrame(0);
    return WaitForSingleObject(resizer, 10000) == WAIT_OBJECT_0 ? 0 : 6;
}
