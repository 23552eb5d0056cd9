// Keyboard: hands key messages and typed characters from the window thread to
// the program.
//
// The held table follows a key message as soon as the message loop takes it,
// before anything else is done with it. Every WM_KEYDOWN and WM_KEYUP sets
// KeyEvent, which WaitForKey waits on, and is also written as a console key
// record when the process has a standard input handle (writing fails quietly
// when that handle is not a console).
// System keys (Alt, F10, Alt+key) never reach ForwardKey: DefWindowProc gets
// them, and only the held table and the serial numbers follow them.
//
// A press is also queued for ReadKey, and every key message updates the held
// table, both before KeyEvent is set: a program woken by WaitForKey finds the
// press that woke it in the queue, and WaitForKey drops it there. The message
// loop's TranslateMessage turns a press into WM_CHAR, which is handled right
// after the press: its characters are queued for ReadChar with the press's
// serial number, so that a wait ended by the press drops them too, however
// late they come.
#include "Keyboard.h"

#include "ConsoleHook.h"
#include "Window.h"

static_assert(KeyBackspace == VK_BACK && KeyTab == VK_TAB && KeyEnter == VK_RETURN &&
              KeyShift == VK_SHIFT && KeyControl == VK_CONTROL && KeyEscape == VK_ESCAPE &&
              KeySpace == VK_SPACE);
static_assert(KeyPageUp == VK_PRIOR && KeyPageDown == VK_NEXT && KeyEnd == VK_END &&
              KeyHome == VK_HOME && KeyLeft == VK_LEFT && KeyUp == VK_UP && KeyRight == VK_RIGHT &&
              KeyDown == VK_DOWN && KeyInsert == VK_INSERT && KeyDelete == VK_DELETE);
static_assert(KeyF1 == VK_F1 && KeyF2 == VK_F2 && KeyF3 == VK_F3 && KeyF4 == VK_F4 &&
              KeyF5 == VK_F5 && KeyF6 == VK_F6 && KeyF7 == VK_F7 && KeyF8 == VK_F8 &&
              KeyF9 == VK_F9 && KeyF10 == VK_F10 && KeyF11 == VK_F11 && KeyF12 == VK_F12);

namespace graph::detail {

// Constant-initialised: the window thread starts before the dynamic
// initialisers of this source may have run.
constinit TKeyboardState KeyboardState;

HANDLE& KeyQueueEvent() {
    return KeyboardState.Presses.NotEmpty;
}

HANDLE& CharQueueEvent() {
    return KeyboardState.Chars.NotEmpty;
}

namespace {

// Code 0 names no key. It is never held and never queued, so a ReadKey that
// gives Code 0 always means that no window is shown.
constexpr WORD NoKey = 0;

// The serial of this key message.
std::uint64_t RecordKey(const KEY_EVENT_RECORD& key) {
    ExclusiveLock guard(KeyboardState.Lock);
    KeyboardState.LastKey = key;
    if (key.wVirtualKeyCode != NoKey)
        KeyboardState.Held.Set(key.wVirtualKeyCode, key.bKeyDown != 0);
    return ++KeyboardState.Serial;
}

void QueuePresses(const KEY_EVENT_RECORD& key, std::uint64_t serial) {
    // VK_PACKET carries a character injected or composed by an input method,
    // which ReadChar gives; as a press it would name no key.
    if (key.wVirtualKeyCode == NoKey || key.wVirtualKeyCode == VK_PACKET)
        return;
    // A repeat count above 1 stands for auto-repeats that arrived as one message.
    const WORD presses = key.wRepeatCount == 0 ? 1 : key.wRepeatCount;
    const Stamped<GraphKey> press{KeyFromRecord(key), serial};
    for (WORD i = 0; i < presses; ++i) {
        if (!KeyboardState.Presses.Put(press))
            return;
    }
}

// The character the key types with this keyboard state; 0 for none, and for a
// dead key, which the message loop's translation composes on its own.
WCHAR TranslateKey(const KEY_EVENT_RECORD& key) {
    if (IsDeadKey(MapVirtualKeyA(key.wVirtualKeyCode, MAPVK_VK_TO_CHAR)))
        return 0;
    BYTE keyboard[256]{};
    GetKeyboardState(keyboard);
    // ToAscii writes nothing for a key without a character; 0 then stands for none.
    WORD character = 0;
    ToAscii(key.wVirtualKeyCode, key.wVirtualScanCode, keyboard, &character, 0);
    return static_cast<WCHAR>(character);
}

} // namespace

KEY_EVENT_RECORD MakeKeyRecord(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto bits = static_cast<DWORD_PTR>(lParam);
    KEY_EVENT_RECORD record{};
    record.bKeyDown = message == WM_KEYDOWN ? -1 : 0;
    record.wRepeatCount = LOWORD(bits);
    record.wVirtualKeyCode = LOWORD(wParam);
    record.wVirtualScanCode = static_cast<WORD>((bits >> 16) & 0xFF);
    return record;
}

GraphKey KeyFromRecord(const KEY_EVENT_RECORD& record) {
    // ToAscii puts the character in the low byte.
    return GraphKey{record.wVirtualKeyCode, static_cast<char>(record.uChar.UnicodeChar & 0xFF)};
}

void ForwardKey(UINT message, WPARAM wParam, LPARAM lParam) {
    KEY_EVENT_RECORD key = MakeKeyRecord(message, wParam, lParam);
    key.uChar.UnicodeChar = TranslateKey(key);

    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input != INVALID_HANDLE_VALUE && input != nullptr) {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent = key;
        DWORD written = 0;
        WriteConsoleInputA(input, &record, 1, &written);
    }
    const std::uint64_t serial = RecordKey(key);
    KeyboardState.PressTyping = message == WM_KEYDOWN;
    if (message == WM_KEYDOWN)
        QueuePresses(key, serial);
    SetEvent(GraphState.KeyEvent);
}

void HoldKeyAtOnce(const MSG& message) {
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    const WORD code = LOWORD(message.wParam);
    if ((!down && !up) || code == NoKey)
        return;
    ExclusiveLock guard(KeyboardState.Lock);
    KeyboardState.Held.Set(code, down);
}

void TrackSystemKey(UINT message, WPARAM wParam) {
    const WORD code = LOWORD(wParam);
    KeyboardState.PressTyping = false;
    ExclusiveLock guard(KeyboardState.Lock);
    ++KeyboardState.Serial;
    if (code != NoKey)
        KeyboardState.Held.Set(code, message == WM_SYSKEYDOWN);
}

namespace {

// The serial a typed unit carries: that of the press it follows, or, sent
// alone by an input method or another program, one of its own, so that a
// wait or a line ended before it never drops it.
std::uint64_t UnitSerial() {
    // Written only on this thread, so read here without the lock.
    if (KeyboardState.PressTyping)
        return KeyboardState.Serial;
    ExclusiveLock guard(KeyboardState.Lock);
    return ++KeyboardState.Serial;
}

} // namespace

void TypeUnit(WPARAM unit) {
    const std::uint64_t serial = UnitSerial();
    KeyboardState.Joiner.Feed(static_cast<char16_t>(unit), [serial](char32_t character) {
        // Ctrl+@ types U+0000, which would read as "nothing typed".
        if (character != 0)
            KeyboardState.Chars.Put(Stamped<char32_t>{character, serial});
    });
}

void KeyboardFocusLost() {
    ExclusiveLock guard(KeyboardState.Lock);
    KeyboardState.Held.Clear();
}

std::uint64_t NewestKeySerial() {
    ExclusiveLock guard(KeyboardState.Lock);
    return KeyboardState.Serial;
}

void DropKeysThrough(std::uint64_t serial) {
    KeyboardState.Presses.DropThrough(serial);
    KeyboardState.Chars.DropThrough(serial);
}

std::optional<Stamped<char32_t>> NextCharacter() {
    return KeyboardState.Chars.Wait(GraphState.ThreadHandle, WindowShown);
}

std::optional<Stamped<char32_t>> TakeCharacter() {
    return KeyboardState.Chars.Take();
}

} // namespace graph::detail

using namespace graph::detail;

void WaitForKey() {
    if (!GraphState.ThreadHandle || !GraphState.KeyEvent) {
        DropKeysThrough(NewestKeySerial());
        return;
    }
    const HANDLE handles[] = {GraphState.KeyEvent, GraphState.ThreadHandle};
    WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    // Taken at the wake: a key that comes after it is kept for the reads.
    const std::uint64_t handled = NewestKeySerial();
    ResetEvent(GraphState.KeyEvent);
    DropKeysThrough(handled);
}

GraphKey ReadKey() {
    const std::optional<Stamped<GraphKey>> press =
        KeyboardState.Presses.Wait(GraphState.ThreadHandle, WindowShown);
    return press ? press->Item : GraphKey{0, 0};
}

bool KeyPressed() {
    return KeyboardState.Presses.Waiting();
}

char32_t ReadChar() {
    if (ConsoleOwnsTyping())
        return 0;
    const std::optional<Stamped<char32_t>> character = NextCharacter();
    return character ? character->Item : 0;
}

bool CharTyped() {
    if (ConsoleOwnsTyping())
        return false;
    return KeyboardState.Chars.Waiting();
}

std::u8string Utf8(char32_t c) {
    if (!IsScalar(c))
        return {};
    const auto byte = [](char32_t bits) { return static_cast<char8_t>(bits); };
    if (c < 0x80)
        return {byte(c)};
    if (c < 0x800)
        return {byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F))};
    if (c < 0x10000)
        return {byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F))};
    return {byte(0xF0 | c >> 18), byte(0x80 | (c >> 12 & 0x3F)), byte(0x80 | (c >> 6 & 0x3F)),
            byte(0x80 | (c & 0x3F))};
}

bool KeyHeld(std::int32_t code) {
    ExclusiveLock guard(KeyboardState.Lock);
    return KeyboardState.Held.Held(code);
}
