// View internals: how the canvas is shown in the client area. At zoom 1 the
// client area is the canvas; scaled, each canvas pixel is a factor x factor
// block, centred, with black around it. The factor and the offset are the
// window thread's, recomputed on every size message; the program's thread
// chooses the kind of view and asks the window thread to refit.
#pragma once

#include "GraphState.h"

#include <atomic>
#include <cstdint>

namespace graph::detail {

inline constexpr std::int32_t MaxZoom = 8;
inline constexpr std::int32_t MaxCanvasSide = 16384;
// Sent by the program's thread after it placed the window for a view: the
// window thread refits the view to the client area; wParam 1 first rebuilds a
// buffer of another size than the client area's.
inline constexpr UINT GraphViewMessage = WM_APP + 0x101;
// Sent by ShowMouseCursor: the pointer over the client area takes the new state at once.
inline constexpr UINT GraphCursorMessage = WM_APP + 0x102;

struct ViewPlacement {
    std::int32_t Factor;
    std::int32_t Left; // client coordinates of the canvas's top-left pixel
    std::int32_t Top;
};

struct TViewState {
    // The placement in force: written on the window thread under BufferLock,
    // Factor also read by GraphZoom.
    std::atomic<std::int32_t> Factor{1};
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    // Window thread only: a minimize was the last size message.
    bool Minimized = false;
    // Written by the program's thread before it places the window, read by the
    // window thread on each size message.
    std::atomic<bool> Scaled{false};  // size messages refit instead of rebuilding
    std::atomic<bool> Placing{false}; // the size message now is the view's own
    std::atomic<bool> DpiRule{true};  // the zoom follows the display's scale
    std::atomic<bool> CursorHidden{false};
    // The program's thread is changing the display mode.
    std::atomic<bool> ChangingMode{false};
    // The scaled full screen is on; the program's thread writes it.
    std::atomic<bool> FullScreen{false};
    // Program thread only: what the scaled full screen replaced.
    RECT Restore{};
    bool RestoreScaled = false;
};
extern TViewState ViewState;

// The placement for a client area of clientWidth x clientHeight: factor 1 at
// the top-left unless scaled, else the largest whole factor at which the
// canvas fits (at least 1), centred, never left of or above the client area.
ViewPlacement FitView(bool scaled, std::int32_t canvasWidth, std::int32_t canvasHeight,
                      std::int32_t clientWidth, std::int32_t clientHeight);
// The canvas pixel under a client position: floor((client - offset) / factor).
GraphPoint ToCanvas(const ViewPlacement& view, GraphPoint client);
// The window thread's, which writes it under BufferLock; another thread under BufferLock.
ViewPlacement CurrentView();
// WM_SIZE: a minimize, the restore after it and a scaled view keep the
// buffer; every other size message rebuilds it.
void ViewSizeMessage(HWND window, WPARAM kind, LPARAM size);
void ViewRefit(HWND window, bool rebuild);
// WM_DPICHANGED: under the DPI rule the zoom follows the new scale, centred where the window was.
void ViewDpiChanged(HWND window, std::int32_t dpi);
// WM_SETCURSOR over the client area sets the pointer as ShowMouseCursor
// asked; true when it was handled.
bool ViewSetCursor(LPARAM hitTest);
void ViewCursorChanged(HWND window);
// Marks a display-mode change, on the program's thread, for the window thread
// while it lasts: inside a Wine virtual desktop, setting the pointer during
// the change can block both threads for good.
struct ModeChange {
    ModeChange();
    ~ModeChange();
    ModeChange(const ModeChange&) = delete;
    ModeChange& operator=(const ModeChange&) = delete;
};
// ShowMouseCursor: the new state, taken at once by a pointer over the client area.
void SetCursorHidden(HWND window, bool hidden);
// The start-up zoom, on the window thread before it reports ready.
void ApplyStartZoom(HWND window);
// Program thread: leaves any scaled view and the DPI rule, and places the
// window with a width x height client area in area, rebuilding the buffer at
// that size. False if the window could not be placed.
bool PlaceAtZoomOne(const RECT& area, std::int32_t width, std::int32_t height);

} // namespace graph::detail
