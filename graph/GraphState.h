// The library's one global state and what every source needs with it: the
// buffer lock and WithBuffer. Each concern's own internals are in the header
// beside its source. Only the library and its tests include these headers;
// they need <windows.h>. Everything internal is in graph::detail, so that a
// program's own names never meet the library's.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Graph.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace graph::detail {

static_assert(sizeof(GraphColor) == sizeof(COLORREF), "colours are passed on as COLORREF");

// A picture as the drawing target (Target.cpp makes it): a memory device
// context over a top-down 32-bit DIB section, Width pixels a row. Its pixels
// are 0xTTRRGGBB: the transparency in the high byte, as in a GraphColor, with
// red and blue in the DIB's places. GDI writes 0 in the high byte of every
// pixel it draws, so what it touches becomes opaque, while copies into it
// (BitBlt, SetDIBitsToDevice) keep the byte.
struct TargetPicture {
    HDC DC;
    std::uint32_t* Bits;
    std::int32_t Width;
    std::int32_t Height;
};

struct TGraphState {
    HANDLE ThreadHandle;
    HWND WindowHandle;
    HDC BufferDC;
    // The picture that is the drawing target; DC null while the canvas is.
    // Written and read by the program's thread only.
    TargetPicture Target;
    ATOM ClassAtom;
    HANDLE ReadyEvent;
    std::int32_t ScreenWidth;
    std::int32_t ScreenHeight;
    RECT WorkArea;
    HANDLE KeyEvent;
    // Serialises the program thread's drawing with the window thread's rebuild,
    // release and paint of BufferDC. Never held while a message goes to the window.
    // 0 free, 1 held, 2 held with a waiter; zero works before any initialiser runs.
    volatile LONG BufferLock;
    // Auto-reset event the lock's waiters sleep on; made on first contention.
    HANDLE BufferLockEvent;
};

extern TGraphState GraphState;

// The window handle, loaded and stored atomically: the window thread writes it
// while the program's thread may be reading it.
inline HWND CurrentWindow() {
    return std::atomic_ref<HWND>(GraphState.WindowHandle).load();
}
inline void SetCurrentWindow(HWND window) {
    std::atomic_ref<HWND>(GraphState.WindowHandle).store(window);
}

// The picture whose device context dc is, while it is the target; null for
// any other device context, the canvas's among them.
inline const TargetPicture* PictureTarget(HDC dc) {
    return dc && dc == GraphState.Target.DC ? &GraphState.Target : nullptr;
}

// The address of the picture's pixel (x, y), once GDI has drawn everything it
// queued for the picture: its pixels are read and written directly from here on.
inline std::uint32_t* FlushedPixels(const TargetPicture& picture, std::int32_t x = 0,
                                    std::int32_t y = 0) {
    GdiFlush();
    return picture.Bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width) +
           static_cast<std::size_t>(x);
}

inline bool FitsInt32(std::int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

// The rectangle with these edges; empty if one leaves the 32-bit range.
inline std::optional<RECT> CheckedRect(std::int64_t left, std::int64_t top, std::int64_t right,
                                       std::int64_t bottom) {
    if (!FitsInt32(left) || !FitsInt32(top) || !FitsInt32(right) || !FitsInt32(bottom))
        return std::nullopt;
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                static_cast<LONG>(bottom)};
}

// A 32-bit DIB header; a negative height is a top-down DIB.
inline BITMAPINFO DibInfo(std::int32_t width, std::int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The buffer lock's contended paths (back buffer source): waiters sleep on a
// kernel event that is made the first time anyone has to wait.
void WaitForBufferLock();
void WakeBufferLockWaiter();

// Holds GraphState.BufferLock for its scope. Uncontended it costs one interlocked
// operation each way: Wine's SRWLOCK round trip costs a tenth of a SetPixel.
// Contention only comes from a paint or rebuild.
struct BufferGuard {
    BufferGuard() {
        if (InterlockedCompareExchange(&GraphState.BufferLock, 1, 0) != 0)
            WaitForBufferLock();
    }
    ~BufferGuard() {
        if (InterlockedExchange(&GraphState.BufferLock, 0) == 2)
            WakeBufferLockWaiter();
    }
    BufferGuard(const BufferGuard&) = delete;
    BufferGuard& operator=(const BufferGuard&) = delete;
};

// Runs draw on the drawing target under the lock: the picture that is the
// target, else the canvas; does nothing with neither. Every drawing operation
// finds its device context here, and its size through BufferSize (Pixels.h).
// The lock is taken for a picture too: one path for every target.
template <class Draw> void WithBuffer(Draw draw) {
    BufferGuard guard;
    if (const HDC target = GraphState.Target.DC ? GraphState.Target.DC : GraphState.BufferDC)
        draw(target);
}

// Runs draw(BufferDC) under the lock whatever the target: for what saves or
// echoes the canvas itself. Does nothing when there is no buffer.
template <class Draw> void WithCanvas(Draw draw) {
    BufferGuard guard;
    if (GraphState.BufferDC)
        draw(GraphState.BufferDC);
}

// Deletes a memory device context together with the bitmap, pen, brush and
// font still selected into it. Stock objects among them are left alone by
// DeleteObject.
inline void DeleteWithSelected(HDC dc) {
    const HGDIOBJ selected[] = {
        GetCurrentObject(dc, OBJ_BITMAP),
        GetCurrentObject(dc, OBJ_PEN),
        GetCurrentObject(dc, OBJ_BRUSH),
        GetCurrentObject(dc, OBJ_FONT),
    };
    DeleteDC(dc);
    for (HGDIOBJ object : selected) {
        if (object)
            DeleteObject(object);
    }
}

// How much of the sound concern's work a stop ends: the voices (the window
// gone), also the device (CloseGraph), or also the mixer thread (GraphStop).
enum class SoundStop { Voices, Device, Everything };

// Set by the first StartSound. GraphStop, CloseGraph and the window procedure
// reach the sound code only through it, so that a program that plays no sound
// links none of it, nor winmm.
inline std::atomic<void (*)(SoundStop)> SoundStopper{nullptr};

inline void StopSoundWork(SoundStop stop) {
    if (const auto stopper = SoundStopper.load())
        stopper(stop);
}

} // namespace graph::detail
