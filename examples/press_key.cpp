// press_key PROGRAM.exe: helper of the examples' test. Waits up to 20 seconds
// for a shown Graph window of a process running PROGRAM.exe, then posts it a
// Shift press and release, the messages the window gets from the keyboard.
// Posting them, rather than typing, does not depend on which window has the
// focus. Exit code 0 once posted, 1 if no such window showed, 3 if the window
// went away by itself within a second, before any key.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

struct Search {
    std::string program;
    HWND found;
};

std::string BaseName(std::string path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool RunsProgram(HWND window, const std::string& program) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return false;
    char path[MAX_PATH];
    DWORD length = MAX_PATH;
    const bool named = QueryFullProcessImageNameA(process, 0, path, &length) != 0;
    CloseHandle(process);
    return named && _stricmp(BaseName(std::string(path, length)).c_str(), program.c_str()) == 0;
}

BOOL CALLBACK Visit(HWND window, LPARAM parameter) {
    Search& search = *reinterpret_cast<Search*>(parameter);
    char className[32] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::strcmp(className, "TGraphWindow") != 0 || !IsWindowVisible(window) ||
        !RunsProgram(window, search.program))
        return TRUE;
    search.found = window;
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    Search search{BaseName(argv[1]), nullptr};
    for (int attempt = 0; attempt < 400 && !search.found; ++attempt) {
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            Sleep(50);
    }
    if (!search.found)
        return 1;
    // A program that does not wait for a key hides its window at once.
    Sleep(1000);
    if (!IsWindowVisible(search.found))
        return 3;
    // Repeat count 1 and the Shift key's scan code; the release also has the
    // previous-state and transition bits.
    constexpr LPARAM ShiftScanCode = 0x2A;
    const LPARAM press = 1 | (ShiftScanCode << 16);
    const LPARAM release = press | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    const bool posted = PostMessageA(search.found, WM_KEYDOWN, VK_SHIFT, press) &&
                        PostMessageA(search.found, WM_KEYUP, VK_SHIFT, release);
    return posted ? 0 : 1;
}
