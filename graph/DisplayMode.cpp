// Display mode: temporary resolution changes for full screen, covering the
// screen with the window, and closing the graph.
//
// Runs on the program's thread. Placing the window sends it a size message, so
// BufferLock is never held here.
#include "DisplayMode.h"

#include "Failure.h"
#include "View.h"
#include "Window.h"

namespace graph::detail {

DEVMODEA DisplayModeRequest(std::int32_t width, std::int32_t height, std::uint8_t bitsPerPixel) {
    DEVMODEA request{};
    request.dmSize = sizeof(request);
    request.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | (bitsPerPixel != 0 ? DM_BITSPERPEL : 0);
    request.dmBitsPerPel = bitsPerPixel;
    request.dmPelsWidth = static_cast<DWORD>(width);
    request.dmPelsHeight = static_cast<DWORD>(height);
    return request;
}

namespace {

// What a refused ChangeDisplaySettings says, in the library's words.
const char* DisplayChangeCause(LONG result) {
    switch (result) {
    case DISP_CHANGE_RESTART:
        return "the computer must restart for it";
    case DISP_CHANGE_BADMODE:
        return "the display does not have that mode";
    case DISP_CHANGE_NOTUPDATED:
        return "the settings could not be stored";
    case DISP_CHANGE_BADFLAGS:
    case DISP_CHANGE_BADPARAM:
        return "the request is not valid";
    default:
        return "the display driver failed";
    }
}

} // namespace

bool ApplyDisplayMode(DEVMODEA& request, ChangeDisplayFn change) {
    for (const DWORD flags : {DWORD{CDS_FULLSCREEN | CDS_TEST}, DWORD{CDS_FULLSCREEN}}) {
        const LONG result = change(&request, flags);
        if (result != DISP_CHANGE_SUCCESSFUL)
            return Fail({"the display refused ", Decimal(request.dmPelsWidth), " x ",
                         Decimal(request.dmPelsHeight), ": ", DisplayChangeCause(result)});
    }
    return true;
}

} // namespace graph::detail

using namespace graph::detail;

bool SetDisplayMode(std::int32_t width, std::int32_t height, std::uint8_t bitsPerPixel) {
    const FailureScope scope("SetDisplayMode");
    DEVMODEA request = DisplayModeRequest(width, height, bitsPerPixel);
    const ModeChange change;
    return ApplyDisplayMode(request, ChangeDisplaySettingsA);
}

bool RestoreDisplayMode() {
    const FailureScope scope("RestoreDisplayMode");
    const ModeChange change;
    const LONG result = ChangeDisplaySettingsA(nullptr, CDS_FULLSCREEN);
    return result == DISP_CHANGE_SUCCESSFUL ||
           Fail({"the display refused its stored mode: ", DisplayChangeCause(result)});
}

bool CoverScreen() {
    const FailureScope scope("CoverScreen");
    // The mode may just have changed: cover the screen as it is now.
    GraphState.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    GraphState.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    const RECT screen{0, 0, GraphState.ScreenWidth, GraphState.ScreenHeight};
    return PlaceAtZoomOne(screen, GraphState.ScreenWidth, GraphState.ScreenHeight) ||
           Fail(CurrentWindow() ? "the window cannot be placed over the screen" : NoWindow);
}

bool SetFullScreen(bool enable) {
    const FailureScope scope("SetFullScreen");
    if (!enable)
        return RestoreDisplayMode();
    const std::int32_t height = GraphHeight();
    const std::int32_t width = GraphWidth();
    // Without a window there is no canvas size to switch to.
    if (width <= 0 || height <= 0)
        return Fail(NoWindow);
    // A refused mode leaves the window, and any scaled view, as they were.
    if (!SetDisplayMode(width, height, 0))
        return false;
    return CoverScreen();
}

bool CloseGraph() {
    const FailureScope scope("CloseGraph");
    StopSoundWork(SoundStop::Device);
    SetScaledFullScreen(false);
    SetFullScreen(false);
    if (const HWND window = CurrentWindow())
        ShowWindow(window, SW_HIDE);
    // It always succeeds: what it leaves alone (no window, no mode to restore) is no failure.
    ForgetFailure();
    return true;
}
