// Draws through the installed library and checks that it got its window; its
// beep links winmm as the package says (it plays only where there is a device).
#include <Graph.h>

// Built through the CMake package and through graph.pc alike: both give strict
// ISO C++20, without GNU extensions.
#ifndef __STRICT_ANSI__
#error "built with GNU extensions: the package and graph.pc must give the same -std=c++20"
#endif

int main() {
    SetPenColor(0x0000FF);
    DrawLine(0, 0, 640, 480);
    SetBrushColor(0x00FFFF);
    DrawCircle(320, 240, 100);
    SelectFont("Liberation Sans", 24, 700, false, false, false, 0);
    WriteText(10, 10, "installed");
    Refresh();
    PlayTone(440, 10);
    const bool windowed = GraphWidth() == 640 && GraphHeight() == 480;
    CloseGraph();
    return windowed ? 0 : 1;
}
