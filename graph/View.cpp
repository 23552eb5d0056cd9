// View: the canvas shown at zoom 1, at a whole zoom factor, or scaled over a
// whole monitor, and the DPI rule that picks the starting zoom.
//
// The canvas never changes size for the view: a size message that the view
// itself causes, or any size message while the view is scaled, only refits the
// factor and the offset. The factor and offset are the window thread's, so
// that a click is mapped with the view in force when its message arrives.
// The operations run on the program's thread; placing the window sends it
// size messages, so BufferLock is never held there.
#include "View.h"

#include "BackBuffer.h"
#include "Dpi.h"
#include "Failure.h"
#include "Window.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace graph::detail {

constinit TViewState ViewState;

namespace {

constexpr std::int32_t StartWidth = 640;
constexpr std::int32_t StartHeight = 480;

std::int32_t FloorDivide(std::int32_t value, std::int32_t divisor) {
    const std::int32_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

std::int32_t Width(const RECT& r) {
    return r.right - r.left;
}

std::int32_t Height(const RECT& r) {
    return r.bottom - r.top;
}

bool Fits(std::int64_t width, std::int64_t height, const RECT& area) {
    return width <= Width(area) && height <= Height(area);
}

// The largest zoom up to wanted at which the canvas fits the area; at least 1.
std::int32_t FittingZoom(std::int32_t wanted, std::int32_t width, std::int32_t height,
                         const RECT& area) {
    std::int32_t zoom = std::clamp(wanted, 1, MaxZoom);
    while (zoom > 1 && !Fits(std::int64_t{width} * zoom, std::int64_t{height} * zoom, area))
        --zoom;
    return zoom;
}

RECT MonitorArea(HMONITOR monitor, bool workArea) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoA(monitor, &info))
        return GraphState.WorkArea;
    return workArea ? info.rcWork : info.rcMonitor;
}

RECT WindowMonitorArea(HWND window, bool workArea) {
    return MonitorArea(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), workArea);
}

void Fit(HWND window, std::int32_t clientWidth, std::int32_t clientHeight) {
    const SIZE canvas = HeldCanvasSize();
    const ViewPlacement view =
        FitView(ViewState.Scaled.load(), canvas.cx, canvas.cy, clientWidth, clientHeight);
    const ViewPlacement before = CurrentView();
    {
        // A present from the program's thread reads the placement under the lock.
        BufferGuard guard;
        ViewState.Factor.store(view.Factor);
        ViewState.Left = view.Left;
        ViewState.Top = view.Top;
    }
    if (view.Factor != before.Factor || view.Left != before.Left || view.Top != before.Top)
        InvalidateRect(window, nullptr, FALSE);
}

// Places the window for a view of the canvas as it is; the size messages on
// the way are the view's own and never rebuild.
bool PlaceScaled(HWND window, const RECT& area, std::int64_t width, std::int64_t height,
                 bool scaled) {
    ViewState.Scaled.store(scaled);
    ViewState.Placing.store(true);
    const bool placed =
        FitsInt32(width) && FitsInt32(height) &&
        PlaceWindow(area, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    ViewState.Placing.store(false);
    SendMessageW(window, GraphViewMessage, 0, 0);
    return placed;
}

} // namespace

ViewPlacement FitView(bool scaled, std::int32_t canvasWidth, std::int32_t canvasHeight,
                      std::int32_t clientWidth, std::int32_t clientHeight) {
    if (!scaled || canvasWidth <= 0 || canvasHeight <= 0)
        return ViewPlacement{1, 0, 0};
    const std::int32_t factor =
        std::clamp(std::min(clientWidth / canvasWidth, clientHeight / canvasHeight), 1, MaxZoom);
    const auto offset = [factor](std::int32_t client, std::int32_t canvas) {
        return static_cast<std::int32_t>(
            std::max<std::int64_t>(0, (client - std::int64_t{canvas} * factor) / 2));
    };
    return ViewPlacement{factor, offset(clientWidth, canvasWidth),
                         offset(clientHeight, canvasHeight)};
}

GraphPoint ToCanvas(const ViewPlacement& view, GraphPoint client) {
    return GraphPoint{FloorDivide(client.X - view.Left, view.Factor),
                      FloorDivide(client.Y - view.Top, view.Factor)};
}

ViewPlacement CurrentView() {
    return ViewPlacement{ViewState.Factor.load(), ViewState.Left, ViewState.Top};
}

void ViewSizeMessage(HWND window, WPARAM kind, LPARAM size) {
    // A minimize reports 0 x 0; rebuilding then would lose the picture and the attributes.
    if (kind == SIZE_MINIMIZED) {
        ViewState.Minimized = true;
        return;
    }
    const std::int32_t width = LOWORD(static_cast<DWORD_PTR>(size));
    const std::int32_t height = HIWORD(static_cast<DWORD_PTR>(size));
    const SIZE canvas = HeldCanvasSize();
    const bool restore = std::exchange(ViewState.Minimized, false) && GraphState.BufferDC &&
                         width == canvas.cx && height == canvas.cy;
    if (!restore && !ViewState.Scaled.load() && !ViewState.Placing.load())
        RebuildBuffer(window, width, height);
    Fit(window, width, height);
}

void ViewRefit(HWND window, bool rebuild) {
    RECT client{};
    if (!GetClientRect(window, &client))
        return;
    const SIZE canvas = HeldCanvasSize();
    if (rebuild && (Width(client) != canvas.cx || Height(client) != canvas.cy))
        RebuildBuffer(window, Width(client), Height(client));
    Fit(window, Width(client), Height(client));
    InvalidateRect(window, nullptr, FALSE);
}

void ViewDpiChanged(HWND window, std::int32_t dpi) {
    if (!ViewState.DpiRule.load() || ViewState.FullScreen.load())
        return;
    RECT frame{};
    if (!GetWindowRect(window, &frame))
        return;
    const RECT work = WindowMonitorArea(window, true);
    const SIZE canvas = HeldCanvasSize();
    const std::int32_t zoom = FittingZoom(ZoomForDpi(dpi), canvas.cx, canvas.cy, work);
    const std::int32_t width = canvas.cx * zoom;
    const std::int32_t height = canvas.cy * zoom;
    const std::int32_t left = frame.left + (Width(frame) - width) / 2;
    const std::int32_t top = frame.top + (Height(frame) - height) / 2;
    ViewState.Scaled.store(zoom > 1);
    ViewState.Placing.store(true);
    SetWindowPos(window, HWND_TOP, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ViewState.Placing.store(false);
    ViewRefit(window, false);
}

bool ViewSetCursor(LPARAM hitTest) {
    if (LOWORD(static_cast<DWORD_PTR>(hitTest)) != HTCLIENT)
        return false;
    // Inside a Wine virtual desktop, setting the pointer while the program's
    // thread changes the display mode can block both threads for good.
    if (ViewState.ChangingMode.load())
        return true;
    SetCursor(ViewState.CursorHidden.load() ? nullptr : LoadCursorA(nullptr, IDC_ARROW));
    return true;
}

void ViewCursorChanged(HWND window) {
    POINT pointer{};
    if (!GetCursorPos(&pointer) || WindowFromPoint(pointer) != window)
        return;
    RECT client{};
    ScreenToClient(window, &pointer);
    if (GetClientRect(window, &client) && PtInRect(&client, pointer))
        SetCursor(ViewState.CursorHidden.load() ? nullptr : LoadCursorA(nullptr, IDC_ARROW));
}

ModeChange::ModeChange() {
    ViewState.ChangingMode.store(true);
}

ModeChange::~ModeChange() {
    ViewState.ChangingMode.store(false);
}

void SetCursorHidden(HWND window, bool hidden) {
    ViewState.CursorHidden.store(hidden);
    if (window)
        SendMessageW(window, GraphCursorMessage, 0, 0);
}

void ApplyStartZoom(HWND window) {
    const std::int32_t zoom =
        FittingZoom(ZoomForDpi(SystemDpi()), StartWidth, StartHeight, GraphState.WorkArea);
    if (zoom > 1)
        PlaceScaled(window, GraphState.WorkArea, std::int64_t{StartWidth} * zoom,
                    std::int64_t{StartHeight} * zoom, true);
}

bool PlaceAtZoomOne(const RECT& area, std::int32_t width, std::int32_t height) {
    const HWND window = CurrentWindow();
    if (!window)
        return false;
    ViewState.FullScreen.store(false);
    ViewState.DpiRule.store(false);
    ViewState.Scaled.store(false);
    const bool placed = PlaceWindow(area, width, height);
    // Already of that size, the window gets no size message: rebuild all the same.
    SendMessageW(window, GraphViewMessage, 1, 0);
    return placed;
}

} // namespace graph::detail

using namespace graph::detail;

bool SetZoom(std::int32_t factor) {
    const FailureScope scope("SetZoom");
    const HWND window = CurrentWindow();
    if (!window)
        return Fail(NoWindow);
    if (factor < 1 || factor > MaxZoom)
        return Fail({"the factor ", Decimal(factor), " is not 1 to 8"});
    if (ViewState.FullScreen.load())
        return Fail("the view is in the scaled full screen");
    const SIZE canvas = CanvasSize();
    if (canvas.cx <= 0 || canvas.cy <= 0)
        return factor == 1 || Fail("there is no canvas to scale");
    const RECT work = WindowMonitorArea(window, true);
    const std::int64_t width = std::int64_t{canvas.cx} * factor;
    const std::int64_t height = std::int64_t{canvas.cy} * factor;
    if (factor > 1 && !Fits(width, height, work))
        return Fail({Decimal(width), " x ", Decimal(height), " does not fit the work area"});
    ViewState.DpiRule.store(false);
    return PlaceScaled(window, work, width, height, factor > 1) ||
           Fail("the window cannot be placed");
}

bool SetScaledFullScreen(bool enable) {
    const FailureScope scope("SetScaledFullScreen");
    const HWND window = CurrentWindow();
    if (!window)
        return Fail(NoWindow);
    if (enable == ViewState.FullScreen.load())
        return true;
    if (enable) {
        RECT restore{};
        if (!GetWindowRect(window, &restore))
            return Fail("the window's place cannot be read");
        const RECT monitor = WindowMonitorArea(window, false);
        ViewState.Restore = restore;
        ViewState.RestoreScaled = ViewState.Scaled.load();
        ViewState.FullScreen.store(true);
        return PlaceScaled(window, monitor, Width(monitor), Height(monitor), true) ||
               Fail("the window cannot cover the monitor");
    }
    const RECT restore = ViewState.Restore;
    ViewState.FullScreen.store(false);
    ViewState.Scaled.store(ViewState.RestoreScaled);
    ViewState.Placing.store(true);
    const bool placed = SetWindowPos(window, HWND_TOP, restore.left, restore.top, Width(restore),
                                     Height(restore), SWP_NOZORDER | SWP_NOACTIVATE) != 0;
    ViewState.Placing.store(false);
    SendMessageW(window, GraphViewMessage, 0, 0);
    return placed || Fail("the window cannot be put back");
}

std::int32_t GraphZoom() {
    return CurrentWindow() ? ViewState.Factor.load() : 0;
}

bool SetGraphSize(std::int32_t width, std::int32_t height) {
    const FailureScope scope("SetGraphSize");
    const HWND window = CurrentWindow();
    if (!window)
        return Fail(NoWindow);
    if (width < 1 || height < 1 || width > MaxCanvasSide || height > MaxCanvasSide)
        return Fail(
            {Decimal(width), " x ", Decimal(height), " is no canvas size: 1 to 16384 on a side"});
    if (!PlaceAtZoomOne(WindowMonitorArea(window, true), width, height))
        return Fail("the window cannot be placed");
    const SIZE canvas = CanvasSize();
    return (canvas.cx == width && canvas.cy == height) ||
           Fail({"no buffer of ", Decimal(width), " x ", Decimal(height), " could be made"});
}
