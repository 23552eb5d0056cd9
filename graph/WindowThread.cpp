// Window thread: the global state, start-up and shut-down tied to program start
// and end, the thread that owns the window, and the window procedure.
//
// Depends on user32 and kernel32. The library must be linked statically: a DLL
// would start and wait for its thread under the loader lock and deadlock.
// Start-up runs from a static object, so GraphStart is done before main runs
// and GraphStop runs after main returns, before the runtime shuts down.
#include "WindowThread.h"

#include "BackBuffer.h"
#include "ConsoleHook.h"
#include "Dpi.h"
#include "Frames.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "View.h"
#include "Window.h"

#include <cstdint>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace graph::detail {

TGraphState GraphState;

namespace {

constexpr std::int32_t StartWidth = 640;
constexpr std::int32_t StartHeight = 480;
constexpr const char* ClassName = "TGraphWindow";
constexpr const char* Caption = "Graph";
constexpr DWORD StopWaitMs = 5000;

struct GraphLifetime {
    GraphLifetime() { GraphStart(); }
    ~GraphLifetime() { GraphStop(); }
    GraphLifetime(const GraphLifetime&) = delete;
    GraphLifetime& operator=(const GraphLifetime&) = delete;
};

const GraphLifetime graphLifetime;

HANDLE NewManualResetEvent() {
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

ATOM RegisterGraphClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = GraphWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = ClassName;
    return RegisterClassExA(&windowClass);
}

} // namespace

bool GraphStart() {
    // Unaware, the process would be handed scaled-down sizes and stretched.
    DeclareDpiAware();
    HANDLE* const events[] = {&GraphState.ReadyEvent, &GraphState.KeyEvent, &KeyQueueEvent(),
                              &CharQueueEvent(), &ClickQueueEvent()};
    // Without a window thread nothing could ever signal the events: every
    // operation then sees no window, and the waits return at once.
    const auto closeEvents = [&events] {
        for (HANDLE* event : events) {
            if (*event)
                CloseHandle(*event);
            *event = nullptr;
        }
    };
    bool made = true;
    for (HANDLE* event : events) {
        *event = NewManualResetEvent();
        made = made && *event;
    }
    if (!made) {
        closeEvents();
        return false;
    }
    GraphState.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    GraphState.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &GraphState.WorkArea, 0);
    GraphState.ThreadHandle = CreateThread(nullptr, 0, GraphThreadProc, nullptr, 0, nullptr);
    if (!GraphState.ThreadHandle) {
        closeEvents();
        return false;
    }
    // A thread that ends before its report (ended from outside, say) never sets
    // ReadyEvent. One that reports and then ends at once, having no window,
    // leaves both signalled, and the lower index, ReadyEvent, is the answer.
    const HANDLE started[] = {GraphState.ReadyEvent, GraphState.ThreadHandle};
    return WaitForMultipleObjects(2, started, FALSE, INFINITE) == WAIT_OBJECT_0;
}

void GraphStop() {
    // Both steps share one bound, so a stuck window thread cannot hold up the
    // exit for long: the message may wait for a platform call that never returns.
    const ULONGLONG start = GetTickCount64();
    StopConsole();
    StopSoundWork(SoundStop::Everything);
    if (const HWND window = CurrentWindow()) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(window, WM_DESTROY, 0, 0, SMTO_ABORTIFHUNG, StopWaitMs, &result);
    }
    SetCurrentWindow(nullptr);
    if (!GraphState.ThreadHandle)
        return;
    // Let the window thread finish leaving its loop before the process exits,
    // also when its window was closed earlier: under Wine a thread ending while
    // the process ends can take the process down with SIGKILL.
    const ULONGLONG spent = GetTickCount64() - start;
    WaitForSingleObject(GraphState.ThreadHandle,
                        spent < StopWaitMs ? StopWaitMs - static_cast<DWORD>(spent) : 0);
}

DWORD WINAPI GraphThreadProc(LPVOID) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    GraphState.ClassAtom = RegisterGraphClass(instance);
    HWND window = nullptr;
    if (GraphState.ClassAtom != 0) {
        {
            // The first size message must find no old buffer to copy from.
            BufferGuard guard;
            GraphState.BufferDC = nullptr;
        }
        window = CreateWindowExA(WS_EX_APPWINDOW, ClassName, Caption, WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, instance, nullptr);
        SetCurrentWindow(window);
    }
    // The same procedure, now as a Unicode one: an ANSI window gets every
    // character and caption outside the code page as '?'.
    if (window)
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GraphWindowProc));
    // Placing the window here, on its own thread, handles the size message
    // before ReadyEvent: the buffer is complete when main starts.
    if (window) {
        PlaceWindow(GraphState.WorkArea, StartWidth, StartHeight);
        ApplyStartZoom(window);
    }
    SetEvent(GraphState.ReadyEvent);
    if (!window)
        return 0;

    MSG message{};
    // GetMessage gives -1 on failure; looping on it would spin forever. The
    // wide calls keep what TranslateMessage types in UTF-16: the ANSI ones
    // would hand the window each character outside the code page as '?'.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HoldKeyAtOnce(message);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A WM_QUIT posted from outside ends the loop without WM_DESTROY. The
    // window goes with this thread either way, so its handle and buffer go now.
    SetCurrentWindow(nullptr);
    ReleaseBuffer();
    return static_cast<DWORD>(message.wParam);
}

namespace {
// The messages of the window's creation arrive in their ANSI form, before the
// procedure is installed as a Unicode one; the default handling must match.
LRESULT DefaultHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return IsWindowUnicode(window) ? DefWindowProcW(window, message, wParam, lParam)
                                   : DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

LRESULT CALLBACK GraphWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        // The system may give the handle to another window once this one is gone.
        SetCurrentWindow(nullptr);
        StopSoundWork(SoundStop::Voices);
        ReleaseBuffer();
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        ViewSizeMessage(window, wParam, lParam);
        return 0;
    case GraphViewMessage:
        return ViewChanged(window, lParam);
    case WM_DPICHANGED:
        ViewDpiChanged(window, HIWORD(wParam));
        return 0;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == window && ViewSetCursor(lParam))
            return TRUE;
        return DefaultHandling(window, message, wParam, lParam);
    case GraphCursorMessage:
        ViewCursorChanged(window);
        return 0;
    case WM_PAINT:
        PaintBuffer(window);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND:
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        ForwardKey(message, wParam, lParam);
        return 0;
    case WM_CHAR:
        TypeUnit(wParam);
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        TrackSystemKey(message, wParam);
        return DefaultHandling(window, message, wParam, lParam);
    case WM_KILLFOCUS:
        KeyboardFocusLost();
        MouseFocusLost(window);
        return DefaultHandling(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        MouseButton(window, message, lParam);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(lParam);
        return 0;
    case WM_MOUSEWHEEL:
        MouseWheelTurned(wParam);
        return 0;
    case WM_CAPTURECHANGED:
        MouseCaptureChanged(window, reinterpret_cast<HWND>(lParam));
        return 0;
    default:
        return DefaultHandling(window, message, wParam, lParam);
    }
}

} // namespace graph::detail
