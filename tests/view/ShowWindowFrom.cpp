// Shows a window the way another program does: ShowWindow from a process of
// its own, with the window handle and the show commands as arguments.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const auto window =
        reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(argv[1], nullptr, 0)));
    for (int i = 2; i < argc; ++i)
        ShowWindow(window, std::atoi(argv[i]));
    return 0;
}
