// View: the canvas shown at zoom 1, at a whole zoom factor, or scaled over a
// whole monitor, and the DPI rule that picks the starting zoom.
//
// The canvas never changes size for the view: a size message that the view
// itself causes, or any size message while the view is scaled, only refits the
// factor and the offset. The factor and offset are the window thread's, so
// that a click is mapped with the view in force when its message arrives.
// The operations hand every change to the window thread, which makes it
// between two size messages: a resize from elsewhere, which reaches the
// window as a message too, comes wholly before or after it, so that the view,
// the client area and the canvas agree after each. A change is all or
// nothing: one that fails puts back the window, the view and the DPI rule.
// While the window is minimized no change is made: its rectangle then is not
// the one it is restored to, and a rebuild at its size would lose the canvas.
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
// the way are the view's own and never rebuild. Window thread.
bool PlaceScaled(HWND window, const RECT& area, std::int64_t width, std::int64_t height,
                 bool scaled) {
    ViewState.Scaled.store(scaled);
    ViewState.Placing.store(true);
    const bool placed =
        FitsInt32(width) && FitsInt32(height) &&
        PlaceWindow(area, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    ViewState.Placing.store(false);
    ViewRefit(window, false);
    return placed;
}

// The offset of screen coordinates from the workspace coordinates that a
// window's placement is given in: the work area's corner on its monitor.
POINT WorkspaceOffset(HWND window) {
    const RECT work = WindowMonitorArea(window, true);
    const RECT monitor = WindowMonitorArea(window, false);
    return POINT{work.left - monitor.left, work.top - monitor.top};
}

// The window's rectangle when it is neither minimized nor maximized, in
// screen coordinates; what a minimized window is restored to.
std::optional<RECT> NormalRect(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!GetWindowPlacement(window, &placement))
        return std::nullopt;
    const POINT offset = WorkspaceOffset(window);
    RECT normal = placement.rcNormalPosition;
    OffsetRect(&normal, offset.x, offset.y);
    return normal;
}

// Gives the window that normal rectangle: at once, or, while it is
// minimized, for its restore. The size messages are the view's own.
bool PlaceNormal(HWND window, const RECT& normal) {
    ViewState.Placing.store(true);
    bool placed = false;
    if (IsIconic(window)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (GetWindowPlacement(window, &placement)) {
            const POINT offset = WorkspaceOffset(window);
            placement.rcNormalPosition = normal;
            OffsetRect(&placement.rcNormalPosition, -offset.x, -offset.y);
            placed = SetWindowPlacement(window, &placement) != 0;
        }
    } else {
        placed = SetWindowPos(window, HWND_TOP, normal.left, normal.top, Width(normal),
                              Height(normal), SWP_NOZORDER | SWP_NOACTIVATE) != 0;
    }
    ViewState.Placing.store(false);
    return placed;
}

// Everything a view change may alter, kept to be put back if it fails.
struct SavedView {
    RECT Normal;
    bool Scaled;
    bool DpiRule;
    bool FullScreen;
    RECT Restore;
    bool RestoreScaled;
};

std::optional<SavedView> SaveView(HWND window) {
    const std::optional<RECT> normal = NormalRect(window);
    if (!normal)
        return std::nullopt;
    return SavedView{*normal,
                     ViewState.Scaled.load(),
                     ViewState.DpiRule.load(),
                     ViewState.FullScreen.load(),
                     ViewState.Restore,
                     ViewState.RestoreScaled};
}

// Puts the view and the window back as saved; the canvas is kept as it is.
void PutBack(HWND window, const SavedView& saved) {
    ViewState.Scaled.store(saved.Scaled);
    ViewState.DpiRule.store(saved.DpiRule);
    ViewState.FullScreen.store(saved.FullScreen);
    ViewState.Restore = saved.Restore;
    ViewState.RestoreScaled = saved.RestoreScaled;
    PlaceNormal(window, saved.Normal);
    ViewRefit(window, false);
}

using Outcome = ViewChange::Outcome;

Outcome ChangeZoom(HWND window, ViewChange& change) {
    if (ViewState.FullScreen.load())
        return Outcome::FullScreen;
    const SIZE canvas = HeldCanvasSize();
    if (canvas.cx <= 0 || canvas.cy <= 0)
        return change.Factor == 1 ? Outcome::Made : Outcome::NoCanvas;
    const RECT work = WindowMonitorArea(window, true);
    change.NeededWidth = std::int64_t{canvas.cx} * change.Factor;
    change.NeededHeight = std::int64_t{canvas.cy} * change.Factor;
    if (change.Factor > 1 && !Fits(change.NeededWidth, change.NeededHeight, work))
        return Outcome::DoesNotFit;
    const std::optional<SavedView> saved = SaveView(window);
    if (!saved)
        return Outcome::PlaceUnknown;
    ViewState.DpiRule.store(false);
    if (PlaceScaled(window, work, change.NeededWidth, change.NeededHeight, change.Factor > 1))
        return Outcome::Made;
    PutBack(window, *saved);
    return Outcome::NotPlaced;
}

Outcome LeaveFullScreen(HWND window) {
    if (!ViewState.FullScreen.load())
        return Outcome::Made;
    const std::optional<SavedView> saved = SaveView(window);
    if (!saved)
        return Outcome::PlaceUnknown;
    ViewState.FullScreen.store(false);
    ViewState.Scaled.store(ViewState.RestoreScaled);
    const bool placed = PlaceNormal(window, ViewState.Restore);
    ViewRefit(window, false);
    if (placed)
        return Outcome::Made;
    PutBack(window, *saved);
    return Outcome::NotPlaced;
}

Outcome EnterFullScreen(HWND window) {
    if (ViewState.FullScreen.load())
        return Outcome::Made;
    const std::optional<SavedView> saved = SaveView(window);
    if (!saved)
        return Outcome::PlaceUnknown;
    const RECT monitor = WindowMonitorArea(window, false);
    ViewState.Restore = saved->Normal;
    ViewState.RestoreScaled = saved->Scaled;
    ViewState.FullScreen.store(true);
    if (PlaceScaled(window, monitor, Width(monitor), Height(monitor), true))
        return Outcome::Made;
    PutBack(window, *saved);
    return Outcome::NotPlaced;
}

Outcome ChangeToZoomOne(HWND window, const ViewChange& change) {
    const std::optional<SavedView> saved = SaveView(window);
    if (!saved)
        return Outcome::PlaceUnknown;
    ViewState.FullScreen.store(false);
    ViewState.DpiRule.store(false);
    ViewState.Scaled.store(false);
    const bool placed = PlaceWindow(change.Area, change.Width, change.Height);
    // Already of that size, the window gets no size message: rebuild all the same.
    ViewRefit(window, true);
    const SIZE canvas = HeldCanvasSize();
    const bool made = canvas.cx == change.Width && canvas.cy == change.Height;
    if (placed && made)
        return Outcome::Made;
    PutBack(window, *saved);
    return placed ? Outcome::NoBuffer : Outcome::NotPlaced;
}

Outcome Change(HWND window, ViewChange& change) {
    if (change.What == ViewChange::Kind::LeaveFullScreen)
        return LeaveFullScreen(window);
    if (IsIconic(window))
        return Outcome::Minimized;
    switch (change.What) {
    case ViewChange::Kind::Zoom:
        return ChangeZoom(window, change);
    case ViewChange::Kind::ScaledFullScreen:
        return change.Enable ? EnterFullScreen(window) : LeaveFullScreen(window);
    case ViewChange::Kind::ZoomOne:
        return ChangeToZoomOne(window, change);
    default:
        return Outcome::NotPlaced;
    }
}

// The cause of a failed change in the sentence of the operation that asked
// for it; placing names what the operation could not place the window for.
bool FailChange(Outcome outcome, const ViewChange& change, std::string_view placing) {
    switch (outcome) {
    case Outcome::Made:
        return true;
    case Outcome::WindowGone:
        return Fail(NoWindow);
    case Outcome::Minimized:
        return Fail("the window is minimized");
    case Outcome::FullScreen:
        return Fail("the view is in the scaled full screen");
    case Outcome::NoCanvas:
        return Fail("there is no canvas to scale");
    case Outcome::DoesNotFit:
        return Fail({Decimal(change.NeededWidth), " x ", Decimal(change.NeededHeight),
                     " does not fit the work area"});
    case Outcome::PlaceUnknown:
        return Fail("the window's place cannot be read");
    case Outcome::NoBuffer:
        return Fail({"no buffer of ", Decimal(change.Width), " x ", Decimal(change.Height),
                     " could be made"});
    default:
        return Fail(placing);
    }
}

// Asks for the change; false, with the failure recorded, if it was not made.
bool MakeChange(ViewChange change, std::string_view placing) {
    const HWND window = CurrentWindow();
    // A window gone before it answers answers 0.
    const bool answered =
        window && SendMessageW(window, GraphViewMessage, 0, reinterpret_cast<LPARAM>(&change));
    return FailChange(answered ? change.Result : Outcome::WindowGone, change, placing);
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
        RebuildBuffer(width, height);
    Fit(window, width, height);
}

void ViewRefit(HWND window, bool rebuild) {
    RECT client{};
    if (!GetClientRect(window, &client))
        return;
    const SIZE canvas = HeldCanvasSize();
    if (rebuild && (Width(client) != canvas.cx || Height(client) != canvas.cy))
        RebuildBuffer(Width(client), Height(client));
    Fit(window, Width(client), Height(client));
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT ViewChanged(HWND window, LPARAM message) {
    ViewChange& change = *reinterpret_cast<ViewChange*>(message);
    change.Result = Change(window, change);
    return 1;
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

bool PlaceAtZoomOne(const RECT& area, std::int32_t width, std::int32_t height,
                    std::string_view placing) {
    ViewChange change{};
    change.What = ViewChange::Kind::ZoomOne;
    change.Area = area;
    change.Width = width;
    change.Height = height;
    return MakeChange(change, placing);
}

bool EndScaledFullScreen() {
    ViewChange change{};
    change.What = ViewChange::Kind::LeaveFullScreen;
    return MakeChange(change, "the window cannot be put back");
}

} // namespace graph::detail

using namespace graph::detail;

bool SetZoom(std::int32_t factor) {
    const FailureScope scope("SetZoom");
    if (!CurrentWindow())
        return Fail(NoWindow);
    if (factor < 1 || factor > MaxZoom)
        return Fail({"the factor ", Decimal(factor), " is not 1 to 8"});
    ViewChange change{};
    change.What = ViewChange::Kind::Zoom;
    change.Factor = factor;
    return MakeChange(change, "the window cannot be placed");
}

bool SetScaledFullScreen(bool enable) {
    const FailureScope scope("SetScaledFullScreen");
    ViewChange change{};
    change.What = ViewChange::Kind::ScaledFullScreen;
    change.Enable = enable;
    return MakeChange(change, enable ? "the window cannot cover the monitor"
                                     : "the window cannot be put back");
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
    return PlaceAtZoomOne(WindowMonitorArea(window, true), width, height,
                          "the window cannot be placed");
}
