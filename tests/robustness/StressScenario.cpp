// Stress: the program's thread draws and refreshes without pause while a third
// thread resizes the shown window back and forth and then closes it. The
// program must neither crash nor hang, WaitForKey must return once the window
// is gone, and the exit code is 0.
//
// Arguments: the number of resizes (default 10000), then "wait" to call
// WaitForKey as soon as the close is posted, or "draw" (default) to go on
// drawing until the window thread has ended, through the buffer's release.
// "view" instead draws pixels through that many zoom changes and scaled
// full-screen toggles, then checks that every pixel drawn is still there.
#include "GraphState.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// A colour and a place of its own for each step.
GraphColor StepColour(int i) {
    return static_cast<GraphColor>((i * 2654435761u) & 0xFFFFFF);
}

GraphPoint StepPoint(int i) {
    return GraphPoint{i * 7 % 640, i * 13 / 640 % 480};
}

int DrawThroughViewChanges() {
    constexpr int PixelsPerStep = 50;
    for (int step = 0; step < resizes; ++step) {
        for (int k = 0; k < PixelsPerStep; ++k) {
            const int i = step * PixelsPerStep + k;
            DrawPixel(StepPoint(i).X, StepPoint(i).Y, StepColour(i));
        }
        Refresh();
        switch (step % 4) {
        case 0:
            SetZoom(2);
            break;
        case 1:
            SetScaledFullScreen(true);
            break;
        case 2:
            SetScaledFullScreen(false);
            break;
        default:
            SetZoom(1);
            break;
        }
    }
    if (GraphWidth() != 640 || GraphHeight() != 480)
        return 7;
    // A later pixel may have landed on an earlier one's place: the last wins.
    std::vector<GraphColor> expected(640 * 480, GraphNoColor);
    for (int i = 0; i < resizes * PixelsPerStep; ++i)
        expected[static_cast<std::size_t>(StepPoint(i).Y) * 640 + StepPoint(i).X] = StepColour(i);
    std::vector<GraphColor> actual(expected.size());
    ReadPixels(0, 0, 640, actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != GraphNoColor && actual[i] != expected[i])
            return 8;
    }
    return 0;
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
    if (argc > 2 && std::strcmp(argv[2], "view") == 0)
        return DrawThroughViewChanges();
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
