// A real key press or release, delivered by the platform to the foreground
// window as typed keys are; shared by the key tests and the console scenario.
#pragma once

#include "GraphState.h"

// True when the platform took the key.
inline bool SendKey(WORD virtualKey, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    return SendInput(1, &input, sizeof(input)) == 1;
}
