// Runs inside a 1920 x 1080 virtual desktop, where the display really
// switches: full screen covers the switched screen exactly, a second switch
// keeps it, and closing gives the desktop its size back.
// Prints every check and, last, one result line that the calling script looks
// for (a virtual desktop does not pass exit codes on).
#include "GraphState.h"

#include <cstdio>
#include <cstring>

using namespace graph::detail;

namespace {

int failures = 0;

// Every check is printed as it is made, so a run that hangs shows where.
void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

bool ScreenIs(int width, int height) {
    return GetSystemMetrics(SM_CXSCREEN) == width && GetSystemMetrics(SM_CYSCREEN) == height;
}

bool WindowIs(const RECT& expected) {
    RECT actual{};
    return GetWindowRect(GraphState.WindowHandle, &actual) && EqualRect(&actual, &expected);
}

bool BufferIs(int width, int height) {
    BufferGuard guard;
    BITMAP bitmap{};
    return GraphState.BufferDC &&
           GetObjectA(GetCurrentObject(GraphState.BufferDC, OBJ_BITMAP), sizeof bitmap, &bitmap) &&
           bitmap.bmWidth == width && bitmap.bmHeight == height;
}

// Minimized from outside, the window and the display stay as they are.
void WhileMinimized() {
    RECT before{};
    GetWindowRect(GraphState.WindowHandle, &before);
    ShowWindow(GraphState.WindowHandle, SW_SHOWMINNOACTIVE);
    Check(IsIconic(GraphState.WindowHandle) != 0, "the window is minimized");
    Check(!SetFullScreen(true), "minimized, SetFullScreen(true) is refused");
    Check(ScreenIs(1920, 1080), "minimized, the display keeps 1920 x 1080");
    ShowWindow(GraphState.WindowHandle, SW_RESTORE);
    ShowWindow(GraphState.WindowHandle, SW_HIDE);
    Check(WindowIs(before), "restored, the window is where it was");
    Check(BufferIs(640, 480), "restored, the back buffer is 640 x 480");
}

void InDesktop() {
    if (!ScreenIs(1920, 1080)) {
        std::printf("FAILED: not started in a 1920 x 1080 desktop (%d x %d)\n",
                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        ++failures;
        return;
    }
    WhileMinimized();
    const RECT screen{0, 0, 640, 480};

    Check(SetFullScreen(true), "SetFullScreen(true) returns true");
    Check(ScreenIs(640, 480), "the display runs at 640 x 480");
    Check(GraphState.ScreenWidth == 640 && GraphState.ScreenHeight == 480,
          "the screen size is measured anew");
    Check(WindowIs(screen), "the window covers the switched screen exactly");
    Check(GraphWidth() == 640 && GraphHeight() == 480, "the client area is 640 x 480");
    Check(BufferIs(640, 480), "the back buffer is 640 x 480");

    ShowGraph();
    // A request for any other size would move the display away from 640 x 480.
    Check(SetFullScreen(true), "a second SetFullScreen(true) returns true");
    Check(ScreenIs(640, 480), "a second SetFullScreen(true) keeps 640 x 480");
    Check(WindowIs(screen), "a second SetFullScreen(true) keeps the window");
    Check(GraphHeight() == 480, "GraphHeight stays 480");

    Check(CloseGraph(), "CloseGraph returns true");
    Check(ScreenIs(1920, 1080), "CloseGraph gives back 1920 x 1080");
    Check(!IsWindowVisible(GraphState.WindowHandle), "CloseGraph hides the window");
    Check(WindowIs(screen), "CloseGraph leaves the window where it was");
}

// Each mode change, with the pointer over the shown window, must return
// within ChangeLimitMs.
constexpr int PointerRounds = 20;
constexpr ULONGLONG ChangeLimitMs = 5000;

void PointerOverWindow() {
    ShowGraph();
    RECT window{};
    GetWindowRect(GraphState.WindowHandle, &window);
    SetCursorPos((window.left + window.right) / 2, (window.top + window.bottom) / 2);
}

// The mode change, timed; false when it did not return true within the limit.
bool TimedChange(bool (*change)(), const char* what, int round) {
    std::printf("round %d: %s\n", round, what);
    std::fflush(stdout);
    const ULONGLONG start = GetTickCount64();
    const bool changed = change();
    const ULONGLONG took = GetTickCount64() - start;
    char text[160];
    std::snprintf(text, sizeof text, "round %d: %s returns true within 5 s (%llu ms)", round, what,
                  took);
    Check(changed && took <= ChangeLimitMs, text);
    return changed;
}

void PointerOver() {
    for (int round = 0; round < PointerRounds; ++round) {
        PointerOverWindow();
        TimedChange([] { return SetFullScreen(true); }, "SetFullScreen(true)", round);
        PointerOverWindow();
        TimedChange([] { return SetFullScreen(false); }, "SetFullScreen(false)", round);
        PointerOverWindow();
        TimedChange([] { return SetDisplayMode(800, 600, 0); }, "SetDisplayMode(800, 600, 0)",
                    round);
        TimedChange(RestoreDisplayMode, "RestoreDisplayMode()", round);
        SetGraphSize(640, 480);
    }
}

} // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "desktop") == 0)
        InDesktop();
    else if (std::strcmp(mode, "pointer") == 0)
        PointerOver();
    else
        Check(false, "the mode is desktop or pointer");
    std::printf(failures == 0 ? "display scenario: ok\n" : "display scenario: failed\n");
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
