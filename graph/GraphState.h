// The library's one global state and the internals shared by its sources.
// Only the library and its tests include this header; it needs <windows.h>.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Graph.h"
#include "Input.h"
#include "PictureEncoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

static_assert(sizeof(GraphColor) == sizeof(COLORREF), "colours are passed on as COLORREF");

struct TGraphState {
    HANDLE ThreadHandle;
    HWND WindowHandle;
    HDC BufferDC;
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

// Runs draw(BufferDC) under the lock; does nothing when there is no buffer.
template <class Draw> void WithBuffer(Draw draw) {
    BufferGuard guard;
    if (GraphState.BufferDC)
        draw(GraphState.BufferDC);
}

// Lifecycle (window thread source).
bool GraphStart();
void GraphStop();
DWORD WINAPI GraphThreadProc(LPVOID parameter);
LRESULT CALLBACK GraphWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window (program-facing window operations and placement).
// Gives the window a width x height client area centred in area; false if that
// does not fit in 32-bit coordinates or there is no window.
bool PlaceWindow(const RECT& area, std::int32_t width, std::int32_t height);
// Client rectangle for a width x height window centred in workArea; empty if it
// does not fit in 32-bit coordinates.
std::optional<RECT> WindowPlacement(const RECT& workArea, std::int32_t width, std::int32_t height);

// Back buffer (window thread only).
void RebuildBuffer(HWND window, LPARAM size);
void ReleaseBuffer();
void PaintBuffer(HWND window);

// Holds an SRWLOCK exclusively for its scope.
class ExclusiveLock {
  public:
    explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  private:
    SRWLOCK& lock_;
};

// A queue that the window thread fills and the program's thread empties. The
// lock guards the items, and NotEmpty is set exactly while there are any, so a
// reader can sleep on it. Neither is ever held or waited on while a message is
// sent. Constant-initialised, it works before any initialiser runs; GraphStart
// makes NotEmpty.
template <class T, std::size_t Capacity> class InputQueue {
  public:
    // False, and the item dropped, when the queue is full.
    bool Put(const T& item) {
        ExclusiveLock guard(lock_);
        if (!items_.Push(item))
            return false;
        SetEvent(NotEmpty);
        return true;
    }
    std::optional<T> Take() {
        ExclusiveLock guard(lock_);
        std::optional<T> item = items_.Pop();
        if (items_.Empty())
            ResetEvent(NotEmpty);
        return item;
    }
    bool Waiting() {
        ExclusiveLock guard(lock_);
        return !items_.Empty();
    }
    void Drop() {
        ExclusiveLock guard(lock_);
        items_.Clear();
        ResetEvent(NotEmpty);
    }
    // The next item, waiting for one while the thread `source` runs. Empty once
    // the queue is empty and that thread has ended, or when there is none.
    std::optional<T> Wait(HANDLE source) {
        for (;;) {
            if (std::optional<T> item = Take())
                return item;
            if (!source || !NotEmpty)
                return std::nullopt;
            const HANDLE handles[] = {NotEmpty, source};
            if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0)
                return Take();
        }
    }

    HANDLE NotEmpty = nullptr;

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    BoundedQueue<T, Capacity> items_;
};

// Keyboard (window thread only, except the program-facing operations).
constexpr std::size_t KeyQueueCapacity = KeyQueueSize;
constexpr std::size_t KeyCodeCount = 256;
struct TKeyboardState {
    // Guards LastKey and Held: the window thread writes them, the program reads.
    SRWLOCK Lock = SRWLOCK_INIT;
    // The last WM_KEYDOWN or WM_KEYUP, as the console record written for it.
    KEY_EVENT_RECORD LastKey{};
    HeldTable<KeyCodeCount> Held;
    InputQueue<GraphKey, KeyQueueCapacity> Presses;
};
extern TKeyboardState KeyboardState;
KEY_EVENT_RECORD MakeKeyRecord(UINT message, WPARAM wParam, LPARAM lParam);
// The press a key record stands for, as ReadKey returns it.
GraphKey KeyFromRecord(const KEY_EVENT_RECORD& record);
void ForwardKey(UINT message, WPARAM wParam, LPARAM lParam);
// WM_SYSKEYDOWN and WM_SYSKEYUP: only the held table follows them.
void TrackSystemKey(UINT message, WPARAM wParam);
void KeyboardFocusLost();

// Mouse (window thread only, except the program-facing operations).
constexpr std::size_t ClickQueueCapacity = ClickQueueSize;
constexpr std::size_t MouseButtonCount = 3;
struct TMouseState {
    // Guards Position and Held: the window thread writes them, the program reads.
    SRWLOCK Lock = SRWLOCK_INIT;
    GraphPoint Position{-1, -1};
    HeldTable<MouseButtonCount> Held;
    InputQueue<GraphClick, ClickQueueCapacity> Clicks;
};
extern TMouseState MouseState;
// The button of a button message (MouseLeft...), or -1 for any other message.
std::int32_t ButtonOfMessage(UINT message);
// Whether a button message is a press.
bool IsButtonPress(UINT message);
// The client coordinates of a mouse message, signed: captured, the pointer may
// be left of or above the window.
GraphPoint PointOfMessage(LPARAM lParam);
void MouseButton(HWND window, UINT message, LPARAM lParam);
void MouseMove(LPARAM lParam);
// WM_CAPTURECHANGED; gaining is the window that takes the capture.
void MouseCaptureChanged(HWND window, HWND gaining);
void MouseFocusLost(HWND window);

// Display mode.
DEVMODEA DisplayModeRequest(std::int32_t width, std::int32_t height, std::uint8_t bitsPerPixel);
using ChangeDisplayFn = LONG(WINAPI*)(DEVMODEA*, DWORD);
// Trial change first; the real change only when the trial succeeds.
bool ApplyDisplayMode(DEVMODEA& request, ChangeDisplayFn change);

// Shapes.
struct ArcPoints {
    RECT Box;
    POINT Start;
    POINT End;
};
// Nearest 32-bit integer, ties to even; empty if out of range or not finite.
std::optional<std::int32_t> RoundCoordinate(long double value);
// Box and end points for DrawArc/DrawChord; empty when nothing may be drawn.
std::optional<ArcPoints> ComputeArcPoints(std::int32_t x, std::int32_t y, std::int32_t radiusX,
                                          std::int32_t radiusY, float startAngle, float endAngle);
// Box of a centre-and-radius shape; empty if a corner leaves the 32-bit range.
std::optional<RECT> CentredBox(std::int32_t x, std::int32_t y, std::int32_t radiusX,
                               std::int32_t radiusY);
// Largest coordinate magnitude a polygon or polyline point may have.
inline constexpr std::int32_t PolyCoordinateLimit = 1 << 27;
// True when that many points can be passed in one GDI call.
bool UsablePolyCount(std::size_t count);
// True when both coordinates lie within +-PolyCoordinateLimit.
bool UsablePolyPoint(GraphPoint point);

// Text.
// Text as UTF-16 from MultiByteToWideChar, NUL-terminated; Length excludes the NUL.
struct WideText {
    std::unique_ptr<wchar_t[]> Chars;
    int Length = 0;
};
// Converts text in codePage with flags; empty if the conversion fails, the text
// is longer than INT_MAX bytes, or memory runs out.
std::optional<WideText> ToWide(UINT codePage, DWORD flags, std::string_view text);
LOGFONTA FontRequest(std::string_view name, std::int32_t height, std::int32_t weight, bool italic,
                     bool underline, bool strikeOut, std::int32_t escapement);

// Files.
// The format a file name asks for by its extension, .png or .bmp in any case of
// letters; empty for any other name.
std::optional<PictureFormat> PictureFormatFor(std::wstring_view path);

// Frames (window thread side: PaintNow).
// The message RefreshNow sends: the window thread paints before it replies.
constexpr UINT GraphPaintNowMessage = WM_APP + 0x100;
// Paints the whole buffer into the window at once; window thread only.
void PaintNow(HWND window);
// WaitFrame's schedule: tick n falls on Start + n / Rate seconds, in clock counts.
struct FrameSchedule {
    std::int32_t Rate; // 0: no schedule yet
    std::int64_t Start;
    std::int64_t Tick;
};
struct FrameStep {
    FrameSchedule Next;
    // Clock reading to sleep until; empty: return at once.
    std::optional<std::int64_t> WakeAt;
};
// The schedule after a WaitFrame(rate) call at clock reading now, for a clock of
// frequency counts a second. A first call, a change of rate or a late call
// starts the schedule at now; a rate <= 0 or above 1000 clears it.
FrameStep NextFrame(const FrameSchedule& previous, std::int64_t now, std::int32_t rate,
                    std::int64_t frequency);
// Sleeps until QueryPerformanceCounter reads deadline or more: on the
// high-resolution waitable timer when there is one, else short sleeps.
void SleepUntilCount(std::int64_t deadline, HANDLE highResolutionTimer);
// WaitFrame's state, program thread only. No constructor or destructor, so it
// is usable from any static constructor or destructor.
struct TFrameState {
    FrameSchedule Schedule;
    HANDLE Timer;    // high-resolution waitable timer, or null
    bool TimerTried; // the timer was asked for once already
};
extern TFrameState FrameState;

// Pixels.
// The part of a pixel block that lies in a bufferWidth x bufferHeight buffer.
struct BlockClip {
    std::int32_t Left;
    std::int32_t Top;
    std::int32_t Width;
    std::int32_t Height;
    // Index in the block's pixels of the first one inside the buffer.
    std::size_t First;
};
// Clips a block width pixels wide, count / width whole rows tall, top-left at
// (x, y); empty when no pixel of it is inside the buffer or width <= 0.
std::optional<BlockClip> ClipBlock(std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::size_t count, std::int32_t bufferWidth,
                                   std::int32_t bufferHeight);
// Swaps the low and third bytes of each pixel and clears the high one:
// 0x00BBGGRR colours to DIB pixels 0x00RRGGBB and back. from and to may be equal.
void SwapRedBlue(const std::uint32_t* from, std::uint32_t* to, std::size_t count);
using SwapFunction = void (*)(const std::uint32_t*, std::uint32_t*, std::size_t);
// The same, one pixel at a time: what SwapRedBlue does without vector instructions.
void SwapRedBlueScalar(const std::uint32_t* from, std::uint32_t* to, std::size_t count);
// Every way of swapping this processor can run, the scalar one first.
struct SwapFunctionList {
    SwapFunction Functions[3];
    std::size_t Count;
};
SwapFunctionList SwapFunctions();
// The blocks' staging memory and the swap this processor runs best, used under
// the buffer lock. No constructor: usable from any static constructor.
struct TPixelState {
    std::uint32_t* Staging;
    std::size_t Capacity; // in pixels
    SwapFunction Swap;    // chosen on first use
};
extern TPixelState PixelState;
// Frees the staging memory (back buffer source, with the buffer).
void ReleasePixelStaging();
