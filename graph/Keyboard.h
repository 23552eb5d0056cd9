// Keyboard internals: the key record, the press queue and the held keys.
// The window thread writes them; the program's operations read them.
#pragma once

#include "GraphState.h"
#include "Input.h"
#include "InputQueue.h"

#include <cstddef>

namespace graph::detail {

constexpr std::size_t KeyQueueCapacity = KeyQueueSize;
constexpr std::size_t KeyCodeCount = 256;
struct TKeyboardState {
    // Guards LastKey and Held: the window thread writes them, the program reads.
    SRWLOCK Lock = SRWLOCK_INIT;
    // The last WM_KEYDOWN or WM_KEYUP, as the console record written for it.
    // Nothing in the library reads it back: it is kept for the tests.
    KEY_EVENT_RECORD LastKey{};
    HeldTable<KeyCodeCount> Held;
    InputQueue<GraphKey, KeyQueueCapacity> Presses;
};
extern TKeyboardState KeyboardState;
// The event the press queue's readers sleep on; GraphStart makes it before
// the window thread exists.
HANDLE& KeyQueueEvent();
KEY_EVENT_RECORD MakeKeyRecord(UINT message, WPARAM wParam, LPARAM lParam);
// The press a key record stands for, as ReadKey returns it.
GraphKey KeyFromRecord(const KEY_EVENT_RECORD& record);
void ForwardKey(UINT message, WPARAM wParam, LPARAM lParam);
// WM_SYSKEYDOWN and WM_SYSKEYUP: only the held table follows them.
void TrackSystemKey(UINT message, WPARAM wParam);
void KeyboardFocusLost();

} // namespace graph::detail
