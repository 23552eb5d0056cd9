// Posts WM_CLOSE to the visible graph window of the running program named on
// the command line, as another program closing it would. Exits 1 unless there
// is exactly one such window.
//   post_close PROGRAM.exe
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Search {
    const char* program;
    std::vector<HWND> found;
};

bool BelongsTo(HWND window, const char* program) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return false;
    char path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    const bool named = QueryFullProcessImageNameA(process, 0, path, &length) != 0;
    CloseHandle(process);
    const char* slash = std::strrchr(path, '\\');
    return named && _stricmp(slash ? slash + 1 : path, program) == 0;
}

BOOL CALLBACK Collect(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<Search*>(parameter);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "TGraphWindow") == 0 && IsWindowVisible(window) &&
        BelongsTo(window, search.program))
        search.found.push_back(window);
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: post_close PROGRAM.exe\n");
        return 2;
    }
    Search search{argv[1], {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
    if (search.found.size() != 1) {
        std::fprintf(stderr, "post_close: %zu visible graph windows of %s\n", search.found.size(),
                     argv[1]);
        return 1;
    }
    return PostMessageA(search.found.front(), WM_CLOSE, 0, 0) ? 0 : 1;
}
