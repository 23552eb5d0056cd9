// A program that imports what Windows 7 lacks: a KERNEL32 function that came
// with Windows 8 and a DLL that came with it. The import test must reject it.
#include <windows.h>

int main() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    LONG word = 0;
    LONG expected = 1;
    WaitOnAddress(&word, &expected, sizeof word, 0);
    WakeByAddressSingle(&word);
    return static_cast<int>(now.dwLowDateTime & 1);
}
