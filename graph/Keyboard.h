// Keyboard internals: the key record, the press and character queues, the key
// serial numbers and the held keys. The window thread writes them; the
// program's operations read them.
#pragma once

#include "GraphState.h"
#include "Input.h"
#include "InputQueue.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace graph::detail {

constexpr std::size_t KeyQueueCapacity = KeyQueueSize;
constexpr std::size_t CharQueueCapacity = CharQueueSize;
constexpr std::size_t KeyCodeCount = 256;
struct TKeyboardState {
    // Guards LastKey, Serial and Held: the window thread writes them, the program reads.
    SRWLOCK Lock = SRWLOCK_INIT;
    // The last WM_KEYDOWN or WM_KEYUP, as the console record written for it.
    // Nothing in the library reads it back: it is kept for the tests.
    KEY_EVENT_RECORD LastKey{};
    // The serial number of the newest key message, system keys included; 0
    // before the first. Presses and the characters their translation makes
    // carry it, so a wait can drop what the key that ended it brought. A
    // character that arrives with no key message takes a serial of its own.
    std::uint64_t Serial = 0;
    HeldTable<KeyCodeCount> Held;
    InputQueue<Stamped<GraphKey>, KeyQueueCapacity> Presses;
    InputQueue<Stamped<char32_t>, CharQueueCapacity> Chars;
    // Window thread only: a high surrogate waiting for its partner.
    Utf16Joiner Joiner;
    // Window thread only: the newest key message was a press, whose
    // characters, if it types any, are the next to arrive.
    bool PressTyping = false;
};
extern TKeyboardState KeyboardState;
// The events the queues' readers sleep on; GraphStart makes them before the
// window thread exists.
HANDLE& KeyQueueEvent();
HANDLE& CharQueueEvent();
KEY_EVENT_RECORD MakeKeyRecord(UINT message, WPARAM wParam, LPARAM lParam);
// The press a key record stands for, as ReadKey returns it.
GraphKey KeyFromRecord(const KEY_EVENT_RECORD& record);
// Whether MapVirtualKey's character for a key (MAPVK_VK_TO_CHAR) marks a dead
// key. The message loop's translation already composes dead keys; translating
// one a second time would take its state away or double it.
constexpr bool IsDeadKey(UINT mappedCharacter) {
    return (mappedCharacter & 0x80000000u) != 0;
}
void ForwardKey(UINT message, WPARAM wParam, LPARAM lParam);
// A key message as the message loop takes it from the queue, before it is
// translated: the held table follows it at once. TranslateMessage alone costs
// a tenth of a millisecond under Wine, and a program that polls KeyHeld once a
// frame would otherwise miss, by a whole frame, a key that came just before.
// The window procedure sets the same state again, for key messages sent to it.
void HoldKeyAtOnce(const MSG& message);
// WM_SYSKEYDOWN and WM_SYSKEYUP: only the held table and the serial follow them.
void TrackSystemKey(UINT message, WPARAM wParam);
// WM_CHAR: one UTF-16 unit of what a key typed.
void TypeUnit(WPARAM unit);
void KeyboardFocusLost();
// The newest key serial, read on the program's thread.
std::uint64_t NewestKeySerial();
// Drops the presses and characters through that serial, also those still to come.
void DropKeysThrough(std::uint64_t serial);
// The next typed character with its serial; empty at once when none is queued
// and the window is hidden or gone.
std::optional<Stamped<char32_t>> NextCharacter();
// The next typed character with its serial if one is queued; never blocks.
std::optional<Stamped<char32_t>> TakeCharacter();

} // namespace graph::detail
