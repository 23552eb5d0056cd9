// A Wine program that does nothing for two minutes: the stand-in for a user's
// own program running in their Wine prefix.
#include <windows.h>

int main() {
    Sleep(120000);
    return 0;
}
