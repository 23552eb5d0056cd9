// Back buffer: the memory device context the program draws into, kept the size
// of the client area and copied into the window on every paint.
//
// Runs on the window thread only. Every use of BufferDC here and in the drawing
// sources happens under BufferLock: under Wine a GDI call on a device context
// that another thread is using at that moment is silently dropped.
#include "BackBuffer.h"

#include "Pixels.h"

namespace graph::detail {

namespace {

// Deletes a buffer together with the bitmap, pen, brush and font still selected
// into it. Stock objects among them are left alone by DeleteObject.
void DeleteBuffer(HDC buffer) {
    const HGDIOBJ selected[] = {
        GetCurrentObject(buffer, OBJ_BITMAP),
        GetCurrentObject(buffer, OBJ_PEN),
        GetCurrentObject(buffer, OBJ_BRUSH),
        GetCurrentObject(buffer, OBJ_FONT),
    };
    DeleteDC(buffer);
    for (HGDIOBJ object : selected) {
        if (object)
            DeleteObject(object);
    }
}

void CopyTopLeft(HDC from, HDC to) {
    BITMAP size{};
    GetObjectA(GetCurrentObject(from, OBJ_BITMAP), sizeof(size), &size);
    BitBlt(to, 0, 0, size.bmWidth, size.bmHeight, from, 0, 0, SRCCOPY);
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

void RebuildBuffer(HWND window, LPARAM size) {
    const HDC windowDC = GetDC(window);
    // The new buffer is private until it is stored, so it is made outside the lock.
    const HDC fresh = CreateCompatibleDC(windowDC);
    const HBITMAP bitmap = CreateCompatibleBitmap(windowDC, LOWORD(static_cast<DWORD_PTR>(size)),
                                                  HIWORD(static_cast<DWORD_PTR>(size)));
    SelectObject(fresh, bitmap);
    {
        BufferGuard guard;
        const HDC old = GraphState.BufferDC;
        GraphState.BufferDC = fresh;
        if (old) {
            CopyTopLeft(old, fresh);
            DeleteBuffer(old);
        }
    }
    ReleaseDC(window, windowDC);
}

void ReleaseBuffer() {
    BufferGuard guard;
    if (GraphState.BufferDC)
        DeleteBuffer(GraphState.BufferDC);
    GraphState.BufferDC = nullptr;
    ReleasePixelStaging();
}

void PaintBuffer(HWND window) {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    const std::int32_t width = GraphWidth();
    const std::int32_t height = GraphHeight();
    {
        BufferGuard guard;
        if (GraphState.BufferDC)
            BitBlt(paint.hdc, 0, 0, width, height, GraphState.BufferDC, 0, 0, SRCCOPY);
    }
    EndPaint(window, &paint);
}

} // namespace graph::detail
