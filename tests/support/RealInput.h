// Real keys for the tests, delivered by the platform to the foreground window
// as typed keys are, and what the window thread made of them. Shared by the
// shown-window and input tests and the console scenario; header-only, so a
// scenario can use it without the test support library.
#pragma once

#include "GraphState.h"
#include "Keyboard.h"
#include "Mouse.h"

#include <cstdio>
#include <string>

using namespace graph::detail;

namespace graphtest {

// A key press or release as SendInput takes it. The arrows and the keys above
// them are extended keys, as a real keyboard sends them.
inline INPUT KeyInput(WORD virtualKey, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    if (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN)
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    return input;
}

// True when the platform took the key.
inline bool SendKey(WORD virtualKey, bool down) {
    INPUT input = KeyInput(virtualKey, down);
    return SendInput(1, &input, sizeof(input)) == 1;
}

// True once condition() holds, polling for up to timeoutMs.
template <class Condition> bool Becomes(Condition condition, DWORD timeoutMs = 5000) {
    const DWORD deadline = GetTickCount() + timeoutMs;
    while (!condition()) {
        if (static_cast<LONG>(deadline - GetTickCount()) <= 0)
            return condition();
        Sleep(5);
    }
    return true;
}

// Whether the window thread's last key message was this key going down or up.
// The record is copied under the lock that the window thread writes it under.
inline bool LastKeyWas(WORD virtualKey, bool down) {
    KEY_EVENT_RECORD key{};
    {
        ExclusiveLock guard(KeyboardState.Lock);
        key = KeyboardState.LastKey;
    }
    return key.wVirtualKeyCode == virtualKey && (key.bKeyDown != 0) == down;
}

// Shows the window until a real Shift reaches it; false as soon as the window
// does not become foreground. Keys reach the window only once the platform has
// made it the focus, which can lag behind ShowGraph while the desktop starts
// up; a key that arrives proves it.
inline bool ShowUntilKeysArrive() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!ShowGraph())
            return false;
        if (SendKey(VK_SHIFT, true) && SendKey(VK_SHIFT, false) &&
            Becomes([] { return LastKeyWas(VK_SHIFT, false); }, 2000))
            return true;
    }
    return false;
}

// Where the platform sends keys at the moment, for a failure message.
inline std::string FocusReport() {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(GraphState.WindowHandle, nullptr), &info);
    char text[160];
    std::snprintf(text, sizeof text, "window %p, foreground %p, its thread's active %p, focus %p",
                  static_cast<void*>(GraphState.WindowHandle),
                  static_cast<void*>(GetForegroundWindow()), static_cast<void*>(info.hwndActive),
                  static_cast<void*>(info.hwndFocus));
    return text;
}

} // namespace graphtest
