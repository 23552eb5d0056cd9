// concurrent_scenario save|load PATH COUNT OUTPUT: saves the buffer to PATH
// COUNT times as fast as it can, or loads PATH COUNT times 5 ms apart, as a
// viewer would, and writes how many of them failed to OUTPUT. Several run at
// once on the same file.
#include <windows.h>

#include <Graph.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    const bool save = std::strcmp(argv[1], "save") == 0;
    const int count = std::atoi(argv[3]);
    ClearGraph(save ? 0x2040C0 : 0);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        if (!save)
            Sleep(5);
        if (save ? !SaveGraph(argv[2]) : LoadPicture(argv[2]).Pixels.empty())
            ++failures;
    }
    FILE* out = std::fopen(argv[4], "w");
    if (!out)
        return 1;
    std::fprintf(out, "%d\n", failures);
    return std::fclose(out) == 0 ? 0 : 1;
}
