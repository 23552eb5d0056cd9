// graphtour: full screen, every drawing operation once; any key ends it.
#include <Graph.h>

#include <bit>
#include <cstdint>

int main() {
    // Both angles are given as exact float bits: about 3.1415927 here and 1.5707964 below.
    const float pi = std::bit_cast<float>(std::uint32_t{0x40490FDB});
    const float halfPi = std::bit_cast<float>(std::uint32_t{0x3FC90FDB});

    // Full screen comes before showing, so the window first appears in its final placement, and
    // before the height is read for the arc below.
    SetFullScreen(true);
    ShowGraph();
    // Plots y = i * i. On a canvas 480 high, i = 21 gives y = 441, while i = 22 gives 484, already
    // below the last row.
    for (std::int32_t i = 0; i <= 100; ++i)
        DrawPixel(i, i * i, 0x0000FF);
    SetHollowBrush();
    SetPenColor(0x00FF00);
    DrawLine(0, 0, 100, 100);
    DrawCircle(100, 100, 50);
    DrawRectangle(200, 200, 300, 250);
    SetPenColor(0x008000);
    DrawEllipse(100, 100, 50, 25);
    DrawChord(200, 100, 50, 50, pi, halfPi);
    SetFontColor(0x00FFFF);
    WriteText(200, 100, "Abracadabra");
    SelectFont("Arial", 14, 400, false, false, false, 450);
    WriteText(300, 100, "Abracadabra");
    SetSolidBrush();
    SetBrushColor(0x00FFFF);
    SetPenColor(0xFF00FF);
    DrawRoundRect(445, 178, 590, 289, 30, 45);
    SetPenColor(0xFF0000);
    SetPenStyle(1);
    SetHollowBrush();
    const std::int32_t radiusY = GraphHeight();
    const std::int32_t radiusX = GraphHeight();
    const std::int32_t y = GraphHeight();
    DrawArc(0, y, radiusX, radiusY, 0.0f, halfPi);
    Refresh();
    WaitForKey();
    CloseGraph();
    return 0;
}
