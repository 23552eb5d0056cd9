// Start-up probe without the library: the same window, made on a thread of its
// own while main waits for it, then main returns at once.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// Times what plain Win32 needs to get a window ready. main creates the event ready, starts Thread
// and waits; Thread registers the class, creates and places the window, signals, then pumps
// messages. The event orders access to window: Thread writes it before SetEvent, and main reads it
// after the wait. Returning from main ends the process, and the message loop with it.
HANDLE ready;
HWND window;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

DWORD WINAPI Thread(LPVOID) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = "TGraphWindow";
    RegisterClassExA(&windowClass);
    window = CreateWindowExA(WS_EX_APPWINDOW, "TGraphWindow", "Graph", WS_POPUP, 0, 0, 0, 0,
                             nullptr, nullptr, windowClass.hInstance, nullptr);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Centres the window: a 1920 x 1040 work area at (0, 0) gives (640, 280). WS_POPUP has no
    // frame, so the client area is 640 wide too, which main's exit code tests.
    SetWindowPos(window, HWND_TOP, work.left + (work.right - work.left - 640) / 2,
                 work.top + (work.bottom - work.top - 480) / 2, 640, 480,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetEvent(ready);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

} // namespace

int main() {
    ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CreateThread(nullptr, 0, Thread, nullptr, 0, nullptr);
    WaitForSingleObject(ready, INFINITE);
    RECT client{};
    GetClientRect(window, &client);
    return client.right == 640 ? 0 : 1;
}
