// Back buffer: the memory device context the program draws into, the canvas,
// and its copy into the window, as the view shows it: on every paint, and
// from the program's thread when it presents a frame.
//
// The canvas is a top-down 32-bit DIB section, so that pixel blocks move
// straight into and out of its memory and a present is one transfer from it,
// the same as a program of its own that keeps its frame in memory; a bitmap
// of the screen's kind would cost every DrawPixels an extra copy of the block.
//
// Runs on the window thread, but for the present. Every use of BufferDC here
// and in the drawing sources happens under BufferLock: under Wine a GDI call
// on a device context that another thread is using at that moment is silently
// dropped.
#include "BackBuffer.h"

#include "Dpi.h"
#include "ScaledPaint.h"
#include "View.h"

namespace graph::detail {

namespace {

// Where the black border around a scaled view was last filled: the present
// fills it again only once the view or the client area has changed.
struct TBorder {
    bool Filled;
    ViewPlacement View;
    RECT Client;
};

// Written under BufferLock, together with BufferDC; the size only on the
// window thread.
struct TCanvas {
    std::int32_t Width;
    std::int32_t Height;
    std::uint32_t* Bits; // the section's pixels, top-down, Width apart
    TBorder Border;
};
TCanvas Canvas;

bool SameBorder(const TBorder& border, const ViewPlacement& view, const RECT& client) {
    return border.Filled && border.View.Factor == view.Factor && border.View.Left == view.Left &&
           border.View.Top == view.Top && EqualRect(&border.Client, &client);
}

// The client area around the canvas's width x height pixels at the view's place.
void FillBorder(HDC target, const RECT& client, const ViewPlacement& view, std::int32_t width,
                std::int32_t height) {
    const std::int32_t right = view.Left + width;
    const std::int32_t bottom = view.Top + height;
    const RECT border[] = {
        {client.left, client.top, client.right, view.Top},
        {client.left, bottom, client.right, client.bottom},
        {client.left, view.Top, view.Left, bottom},
        {right, view.Top, client.right, bottom},
    };
    for (const RECT& part : border) {
        if (part.right > part.left && part.bottom > part.top)
            PatBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top,
                   BLACKNESS);
    }
}

// The event is made before a waiter announces itself (lock value 2), so an
// unlocker that sees 2 always finds it. If it cannot be made, the waiter polls.
HANDLE LoadLockEvent() {
    return static_cast<HANDLE>(
        InterlockedCompareExchangePointer(&GraphState.BufferLockEvent, nullptr, nullptr));
}

HANDLE BufferLockEvent() {
    HANDLE event = LoadLockEvent();
    if (event)
        return event;
    HANDLE fresh = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!fresh)
        return nullptr;
    event = static_cast<HANDLE>(
        InterlockedCompareExchangePointer(&GraphState.BufferLockEvent, fresh, nullptr));
    if (!event)
        return fresh;
    CloseHandle(fresh);
    return event;
}

} // namespace

// 0 free, 1 held, 2 held and someone may be waiting. A waiter always leaves 2
// behind when it takes the lock, so the unlock after it wakes the next waiter;
// a wake that finds nobody waiting leaves the event set and costs one extra
// turn of the loop.
void WaitForBufferLock() {
    const HANDLE event = BufferLockEvent();
    while (InterlockedExchange(&GraphState.BufferLock, 2) != 0) {
        if (event)
            WaitForSingleObject(event, INFINITE);
        else
            Sleep(1);
    }
}

void WakeBufferLockWaiter() {
    if (const HANDLE event = LoadLockEvent())
        SetEvent(event);
}

bool RebuildBuffer(std::int32_t width, std::int32_t height) {
    // The new buffer is private until it is stored, so it is made outside the lock.
    const HDC fresh = CreateCompatibleDC(nullptr);
    // An empty client area (a zero size message) gets an empty canvas: the
    // device context keeps the 1 x 1 bitmap it starts with, and no pixels.
    const bool empty = width <= 0 || height <= 0;
    const BITMAPINFO info = DibInfo(width, -height);
    void* bits = nullptr;
    const HBITMAP bitmap = fresh && !empty
                               ? CreateDIBSection(fresh, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                               : nullptr;
    // A size too large or no GDI handles left: the canvas the program drew on
    // is worth more than a buffer of the new size.
    if (!fresh || (!empty && (!bitmap || !SelectObject(fresh, bitmap)))) {
        if (bitmap)
            DeleteObject(bitmap);
        if (fresh)
            DeleteDC(fresh);
        return false;
    }
    SelectDefaultFont(fresh);
    BufferGuard guard;
    if (const HDC old = GraphState.BufferDC) {
        BitBlt(fresh, 0, 0, Canvas.Width, Canvas.Height, old, 0, 0, SRCCOPY);
        DeleteWithSelected(old);
    }
    GraphState.BufferDC = fresh;
    Canvas = TCanvas{width, height, static_cast<std::uint32_t*>(bits), TBorder{}};
    return true;
}

void ReleaseBuffer() {
    BufferGuard guard;
    if (GraphState.BufferDC)
        DeleteWithSelected(GraphState.BufferDC);
    GraphState.BufferDC = nullptr;
    Canvas = TCanvas{};
    ReleaseScaledStaging();
}

SIZE CanvasSize() {
    BufferGuard guard;
    if (!GraphState.BufferDC)
        return SIZE{};
    return HeldCanvasSize();
}

SIZE HeldCanvasSize() {
    return SIZE{Canvas.Width, Canvas.Height};
}

std::uint32_t* HeldCanvasPixels() {
    // Whatever GDI still queues for this thread lands before the memory is read.
    GdiFlush();
    return Canvas.Bits;
}

namespace {

// The canvas's pixels into target as the view places them, each a factor x
// factor block when scaled; nothing for an empty canvas.
void CopyCanvas(HDC target, HDC buffer, const ViewPlacement& view) {
    const std::uint32_t* pixels = HeldCanvasPixels();
    if (!pixels)
        return;
    if (view.Factor == 1) {
        const BITMAPINFO info = DibInfo(Canvas.Width, -Canvas.Height);
        SetDIBitsToDevice(target, view.Left, view.Top, static_cast<DWORD>(Canvas.Width),
                          static_cast<DWORD>(Canvas.Height), 0, 0, 0,
                          static_cast<UINT>(Canvas.Height), pixels, &info, DIB_RGB_COLORS);
    } else if (!PaintScaled(target, pixels, Canvas.Width, Canvas.Height, view.Factor, view.Left,
                            view.Top)) {
        // No smoothing: every canvas pixel becomes a solid block.
        SetStretchBltMode(target, COLORONCOLOR);
        StretchBlt(target, view.Left, view.Top, Canvas.Width * view.Factor,
                   Canvas.Height * view.Factor, buffer, 0, 0, Canvas.Width, Canvas.Height, SRCCOPY);
    }
}

} // namespace

void PaintCanvas(HDC target, const RECT& client, BorderFill fill) {
    const HDC buffer = GraphState.BufferDC;
    if (!buffer)
        return;
    const ViewPlacement view = CurrentView();
    const std::int32_t width = Canvas.Width * view.Factor;
    const std::int32_t height = Canvas.Height * view.Factor;
    CopyCanvas(target, buffer, view);
    if (fill == BorderFill::Always || !SameBorder(Canvas.Border, view, client)) {
        FillBorder(target, client, view, width, height);
        Canvas.Border = TBorder{true, view, client};
    }
}

void PaintBuffer(HWND window) {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    {
        BufferGuard guard;
        PaintCanvas(paint.hdc, client, BorderFill::Always);
    }
    EndPaint(window, &paint);
}

void PresentCanvas(HWND window) {
    const HDC target = GetDC(window);
    if (!target)
        return;
    RECT client{};
    GetClientRect(window, &client);
    {
        BufferGuard guard;
        // The window thread forgets its window before it releases the buffer
        // under this lock, and the window goes after that: one still current
        // here lives until the copy is done.
        if (CurrentWindow() == window)
            PaintCanvas(target, client, BorderFill::Changed);
    }
    ReleaseDC(window, target);
}

} // namespace graph::detail
