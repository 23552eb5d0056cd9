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
// "race <event>" makes that many RefreshNow calls of new frames while the event
// happens again and again: "closegraph" (CloseGraph and ShowGraph around
// every 2000th), and from a thread of its own "close" (one WM_CLOSE, halfway),
// "minimize" (minimize and restore), "zoom" (the display's scale changes) and
// "mode" (display-mode changes). Every call must return, and the GDI and
// kernel handles must stay flat.
#include "GraphState.h"

#include <atomic>
#include <cstdint>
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

// The handle slots the platform hands out next: a leak of device contexts,
// objects or kernel handles pushes them up. Wine's handle counts stay at 0.
struct HandleProbe {
    std::uint32_t gdi;
    std::uintptr_t kernel;
    static HandleProbe Take() {
        const HBRUSH brush = CreateSolidBrush(0);
        const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        const HandleProbe probe{
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(brush)) & 0xFFFF,
            reinterpret_cast<std::uintptr_t>(event)};
        DeleteObject(brush);
        CloseHandle(event);
        return probe;
    }
};

struct Race {
    const char* name;
    void (*outside)(HWND window, int step); // from the racing thread, or null
    int outsideSteps;
};

std::atomic<int> refreshes{0};
std::atomic<bool> racing{true};

void PostClose(HWND window, int) {
    while (refreshes.load() < resizes / 2 && racing.load())
        Sleep(0);
    PostMessageA(window, WM_CLOSE, 0, 0);
}

void MinimizeAndRestore(HWND window, int step) {
    ShowWindowAsync(window, step % 2 == 0 ? SW_MINIMIZE : SW_RESTORE);
    Sleep(1);
}

void ChangeScale(HWND window, int step) {
    // The display's scale is what the zoom follows under the DPI rule.
    const WPARAM dpi = step % 2 == 0 ? 192 : 96;
    PostMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
    Sleep(1);
}

void ChangeMode(HWND window, int step) {
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    if (EnumDisplaySettingsA(nullptr, step % 2 == 0 ? 0 : ENUM_CURRENT_SETTINGS, &mode))
        ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
    PostMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(mode.dmPelsWidth, mode.dmPelsHeight));
    Sleep(1);
}

const Race races[] = {
    {"closegraph", nullptr, 0},
    {"close", PostClose, 1},
    {"minimize", MinimizeAndRestore, 1 << 30},
    {"zoom", ChangeScale, 1 << 30},
    {"mode", ChangeMode, 1 << 30},
};

const Race* racer = nullptr;

DWORD WINAPI Racer(LPVOID) {
    const HWND window = GraphState.WindowHandle;
    for (int step = 0; step < racer->outsideSteps && racing.load(); ++step)
        racer->outside(window, step);
    return 0;
}

int RefreshNowRacing(const char* name) {
    for (const Race& race : races) {
        if (std::strcmp(race.name, name) == 0)
            racer = &race;
    }
    if (!racer)
        return 9;
    std::vector<GraphColor> frames[2] = {std::vector<GraphColor>(640 * 480, 0x204080),
                                         std::vector<GraphColor>(640 * 480, 0x80FF20)};
    // Warm: the first presents make the window's surface and the staging.
    for (int i = 0; i < 4; ++i)
        RefreshNow();
    const HandleProbe before = HandleProbe::Take();
    const HANDLE thread =
        racer->outside ? CreateThread(nullptr, 0, Racer, nullptr, 0, nullptr) : nullptr;
    if (racer->outside && !thread)
        return 3;
    const ULONGLONG deadline = GetTickCount64() + DrawingLimitMs;
    for (int i = 0; i < resizes; ++i) {
        if (GetTickCount64() > deadline)
            return 4;
        DrawPixels(0, 0, 640, frames[i % 2]);
        if (!racer->outside && i % 2000 == 0)
            CloseGraph();
        RefreshNow();
        if (!racer->outside && i % 2000 == 0)
            ShowGraph();
        refreshes = i + 1;
    }
    racing = false;
    if (thread && WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0)
        return 6;
    if (thread)
        CloseHandle(thread);
    // The window thread has caught up with all that was posted, or is gone.
    if (const HWND window = GraphState.WindowHandle)
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
    const HandleProbe after = HandleProbe::Take();
    constexpr std::uint32_t Slack = 64;
    if (after.gdi > before.gdi + Slack)
        return 10;
    if (after.kernel > before.kernel + Slack * sizeof(HANDLE))
        return 11;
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
    if (argc > 3 && std::strcmp(argv[2], "race") == 0)
        return RefreshNowRacing(argv[3]);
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
