// graphsketch: a small picture in the 640 x 480 window; any key ends it.
#include <Graph.h>

#include <bit>
#include <cstdint>

int main() {
    // The bit pattern is the float nearest pi/2, about 1.5707964, so the angle does not depend on
    // how a decimal literal is rounded.
    const float halfPi = std::bit_cast<float>(std::uint32_t{0x3FC90FDB});

    ShowGraph();
    SetPenColor(0x0000FF);
    DrawLine(0, 0, 640, 480);
    SetBrushColor(0x00FFFF);
    SetPenStyle(1);
    DrawEllipse(200, 350, 40, 60);
    SetBrushColor(0x00FF00);
    DrawRectangle(300, 30, 500, 140);
    SetPenColor(0xFF0000);
    DrawCircle(100, 200, 50);
    SetPenColor(0xFF0000);
    SetPenStyle(1);
    SetHollowBrush();
    // All three values are the canvas height, 480 here, so the equal radii keep the arc circular
    // although the canvas is wider than high.
    const std::int32_t radiusY = GraphHeight();
    const std::int32_t radiusX = GraphHeight();
    const std::int32_t y = GraphHeight();
    DrawArc(0, y, radiusX, radiusY, 0.0f, halfPi);
    Refresh();
    WaitForKey();
    CloseGraph();
    return 0;
}
