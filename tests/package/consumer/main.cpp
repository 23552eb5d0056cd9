// Draws through the installed library and checks that it got its window; its
// beep links winmm as the package says (it plays only where there is a device).
#include <Graph.h>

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
