// Keyboard: hands key messages from the window thread to the program.
//
// Every WM_KEYDOWN and WM_KEYUP sets KeyEvent, which WaitForKey waits on, and
// is also written as a console key record when the process has a standard
// input handle (writing fails quietly when that handle is not a console).
// System keys (Alt, F10, Alt+key) never reach here: DefWindowProc gets them.
#include "GraphState.h"

KEY_EVENT_RECORD MakeKeyRecord(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto bits = static_cast<DWORD_PTR>(lParam);
    KEY_EVENT_RECORD record{};
    record.bKeyDown = message == WM_KEYDOWN ? -1 : 0;
    record.wRepeatCount = LOWORD(bits);
    record.wVirtualKeyCode = LOWORD(wParam);
    record.wVirtualScanCode = static_cast<WORD>((bits >> 16) & 0xFF);
    return record;
}

void ForwardKey(UINT message, WPARAM wParam, LPARAM lParam) {
    KEY_EVENT_RECORD& key = GraphState.LastKey;
    key = MakeKeyRecord(message, wParam, lParam);
    GetKeyboardState(GraphState.KeyboardState);
    // ToAscii writes nothing for a key without a character; 0 then stands for none.
    WORD character = 0;
    ToAscii(key.wVirtualKeyCode, key.wVirtualScanCode, GraphState.KeyboardState, &character, 0);
    key.uChar.UnicodeChar = static_cast<WCHAR>(character);

    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input != INVALID_HANDLE_VALUE && input != nullptr) {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent = key;
        DWORD written = 0;
        WriteConsoleInputA(input, &record, 1, &written);
    }
    SetEvent(GraphState.KeyEvent);
}

void WaitForKey() {
    if (!GraphState.ThreadHandle || !GraphState.KeyEvent)
        return;
    const HANDLE handles[] = {GraphState.KeyEvent, GraphState.ThreadHandle};
    WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    ResetEvent(GraphState.KeyEvent);
}
