// Display mode: temporary resolution changes for full screen, covering the
// screen with the window, and closing the graph.
//
// Runs on the program's thread. Placing the window sends it a size message, so
// BufferLock is never held here.
#include "DisplayMode.h"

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

bool ApplyDisplayMode(DEVMODEA& request, ChangeDisplayFn change) {
    if (change(&request, CDS_FULLSCREEN | CDS_TEST) != DISP_CHANGE_SUCCESSFUL)
        return false;
    return change(&request, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

} // namespace graph::detail

using namespace graph::detail;

bool SetDisplayMode(std::int32_t width, std::int32_t height, std::uint8_t bitsPerPixel) {
    DEVMODEA request = DisplayModeRequest(width, height, bitsPerPixel);
    const ModeChange change;
    return ApplyDisplayMode(request, ChangeDisplaySettingsA);
}

bool RestoreDisplayMode() {
    const ModeChange change;
    return ChangeDisplaySettingsA(nullptr, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

bool CoverScreen() {
    // The mode may just have changed: cover the screen as it is now.
    GraphState.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    GraphState.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    const RECT screen{0, 0, GraphState.ScreenWidth, GraphState.ScreenHeight};
    return PlaceAtZoomOne(screen, GraphState.ScreenWidth, GraphState.ScreenHeight);
}

bool SetFullScreen(bool enable) {
    if (!enable)
        return RestoreDisplayMode();
    const std::int32_t height = GraphHeight();
    const std::int32_t width = GraphWidth();
    // Without a window there is no canvas size to switch to.
    if (width <= 0 || height <= 0)
        return false;
    // A refused mode leaves the window, and any scaled view, as they were.
    if (!SetDisplayMode(width, height, 0))
        return false;
    return CoverScreen();
}

bool CloseGraph() {
    StopSoundWork(SoundStop::Device);
    SetScaledFullScreen(false);
    SetFullScreen(false);
    if (const HWND window = CurrentWindow())
        ShowWindow(window, SW_HIDE);
    return true;
}
