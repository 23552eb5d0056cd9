// Real keys and mouse input for the tests, delivered by the platform to the
// foreground window as typed keys are, and what the window thread made of
// them; and a second thread that acts on the window from outside while the
// main thread makes the library's calls. Shared by the shown-window and input
// tests and the console scenario; header-only, so a scenario can use it
// without the test support library.
#pragma once

#include "GraphState.h"
#include "Keyboard.h"
#include "Mouse.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Text as an input method sends it: a key-down and key-up pair of VK_PACKET
// for each UTF-16 unit.
inline void AddText(std::vector<INPUT>& inputs, std::u16string_view text) {
    for (const char16_t unit : text) {
        for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = unit;
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(input);
        }
    }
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

// Runs act() on a thread of its own while the main thread makes the library's
// calls. act() may only send input or messages, and watch the window thread's
// records. The destructor waits for it, bounded.
template <class Act> class Outside {
  public:
    explicit Outside(Act act)
        : act_(std::move(act)), thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
    ~Outside() {
        if (thread_) {
            WaitForSingleObject(thread_, 30000);
            CloseHandle(thread_);
        }
    }
    Outside(const Outside&) = delete;
    Outside& operator=(const Outside&) = delete;

  private:
    static DWORD WINAPI Run(LPVOID self) {
        static_cast<Outside*>(self)->act_();
        return 0;
    }
    Act act_;
    HANDLE thread_;
};

// A manual-reset event that one thread sets and another tests.
class Flag {
  public:
    Flag() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Flag() { CloseHandle(event_); }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;
    void Set() { SetEvent(event_); }
    bool IsSet() const { return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }
    // True once set, waiting up to timeoutMs.
    bool Wait(DWORD timeoutMs) const {
        return WaitForSingleObject(event_, timeoutMs) == WAIT_OBJECT_0;
    }

  private:
    HANDLE event_;
};

// Ends a wait of the main thread that has not returned within timeoutMs with
// end(), so that a wait that never ends fails its test instead of hanging it.
// Leaving the scope ends the watch.
template <class End> class Rescue {
  public:
    Rescue(DWORD timeoutMs, End end)
        : timeoutMs_(timeoutMs), end_(std::move(end)),
          thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
    ~Rescue() {
        done_.Set();
        WaitForSingleObject(thread_, 30000);
        CloseHandle(thread_);
    }
    Rescue(const Rescue&) = delete;
    Rescue& operator=(const Rescue&) = delete;
    bool Fired() const { return fired_.IsSet(); }

  private:
    static DWORD WINAPI Run(LPVOID parameter) {
        auto* self = static_cast<Rescue*>(parameter);
        if (!self->done_.Wait(self->timeoutMs_)) {
            self->fired_.Set();
            self->end_();
        }
        return 0;
    }
    DWORD timeoutMs_;
    End end_;
    Flag done_;
    Flag fired_;
    HANDLE thread_;
};

// A rescue that closes the window, which ends every read.
inline auto CloseAfter(DWORD timeoutMs) {
    return Rescue(timeoutMs, [] { PostMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0); });
}

// True when WaitForKey, called on this thread, returns within timeoutMs. A
// wait still running then is ended by setting the key signal, as a key
// message does; that works with no window too.
inline bool WaitForKeyReturnsWithin(DWORD timeoutMs) {
    const Rescue rescue(timeoutMs, [] { SetEvent(GraphState.KeyEvent); });
    WaitForKey();
    return !rescue.Fired();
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

// The pointer to a point given in client coordinates. Absolute positions are
// in 1/65536 of the screen: rounding up lands on the pixel itself.
inline INPUT MoveTo(std::int32_t x, std::int32_t y) {
    POINT screen{x, y};
    ClientToScreen(GraphState.WindowHandle, &screen);
    const std::int64_t width = GetSystemMetrics(SM_CXSCREEN);
    const std::int64_t height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((screen.x * 65536 + width - 1) / width);
    input.mi.dy = static_cast<LONG>((screen.y * 65536 + height - 1) / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

inline INPUT Button(std::int32_t button, bool down) {
    static constexpr DWORD flags[][2] = {{MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN},
                                         {MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_RIGHTDOWN},
                                         {MOUSEEVENTF_MIDDLEUP, MOUSEEVENTF_MIDDLEDOWN}};
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags[button][down ? 1 : 0];
    return input;
}

// All in one call: a burst with no pause between the events; true when the platform took all.
inline bool Send(std::vector<INPUT> inputs) {
    const UINT sent =
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), static_cast<int>(sizeof(INPUT)));
    return sent == inputs.size();
}

// Whether the window's last pointer position is (x, y).
inline bool AtPosition(std::int32_t x, std::int32_t y) {
    const GraphPoint position = MousePosition();
    return position.X == x && position.Y == y;
}

// Moves the pointer and waits until the window has seen it arrive: Wine can
// give a press injected right behind an absolute move the old position.
inline bool PointAt(std::int32_t x, std::int32_t y) {
    return Send({MoveTo(x, y)}) && Becomes([x, y] { return AtPosition(x, y); });
}

} // namespace graphtest
