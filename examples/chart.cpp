// chart: a bar chart with rounded bars, grid lines, labels and a badge, from
// rectangles, round rectangles, a chord and text; any key ends it.
#include <Graph.h>

#include <cstdint>
#include <numbers>
#include <string>

namespace {

struct Bar {
    const char* label;
    std::int32_t value;
    GraphColor colour;
};

constexpr Bar Bars[] = {
    {"Mon", 120, 0x3050C0}, {"Tue", 210, 0x30A0E0}, {"Wed", 165, 0x40C080},
    {"Thu", 280, 0xC09030}, {"Fri", 240, 0xC05050}, {"Sat", 90, 0x9050A0},
};

constexpr std::int32_t BaseY = 400, BarWidth = 60, Gap = 26, FirstX = 70;

} // namespace

int main() {
    ShowGraph();
    SetSolidBrush();
    SetBrushColor(0xF4F4F4);
    SetPenColor(0xF4F4F4);
    DrawRectangle(0, 0, 640, 480);

    SetPenColor(0xD0D0D0);
    for (std::int32_t value = 50; value <= 300; value += 50)
        DrawLine(50, BaseY - value, 610, BaseY - value);

    std::int32_t x = FirstX;
    SetFontColor(0x202020);
    SelectFont("Liberation Sans", 18, 400, false, false, false, 0);
    for (const Bar& bar : Bars) {
        SetBrushColor(bar.colour);
        SetPenColor(0x202020);
        DrawRoundRect(x, BaseY - bar.value, x + BarWidth, BaseY + 8, 16, 16);
        SetHollowBrush();
        WriteText(x + 14, BaseY + 12, bar.label);
        WriteText(x + 16, BaseY - bar.value - 22, std::to_string(bar.value));
        SetSolidBrush();
        x += BarWidth + Gap;
    }
    SetPenColor(0x202020);
    DrawLine(50, BaseY, 611, BaseY);

    // A half-moon badge: a chord across a circle.
    SetBrushColor(0x00C0FF);
    DrawChord(570, 60, 36, 36, std::numbers::pi_v<float> / 4, 5 * std::numbers::pi_v<float> / 4);
    SetHollowBrush();
    DrawCircle(570, 60, 36);

    SelectFont("Liberation Sans", 26, 700, false, false, false, 0);
    WriteText(50, 24, "Visitors per day");

    Refresh();
    WaitForKey();
    CloseGraph();
    return 0;
}
