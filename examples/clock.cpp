// clock: a clock face showing 10:09:30, drawn once; any key ends it.
#include <Graph.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace {

constexpr std::int32_t CentreX = 320, CentreY = 240, Radius = 200;

struct Point {
    std::int32_t x, y;
};

// A point on the dial: fraction 0 is twelve o'clock, turning clockwise.
Point Dial(double fraction, double distance) {
    const double angle = fraction * 2 * std::numbers::pi;
    return {CentreX + static_cast<std::int32_t>(std::lround(distance * std::sin(angle))),
            CentreY - static_cast<std::int32_t>(std::lround(distance * std::cos(angle)))};
}

// Pens are one pixel wide: a wider hand is several lines side by side.
void Hand(double fraction, double length, std::int32_t width, GraphColor colour) {
    const Point tip = Dial(fraction, length);
    const Point tail = Dial(fraction + 0.5, length / 6);
    SetPenColor(colour);
    for (std::int32_t offset = -(width / 2); offset <= width / 2; ++offset) {
        DrawLine(tail.x + offset, tail.y, tip.x + offset, tip.y);
        DrawLine(tail.x, tail.y + offset, tip.x, tip.y + offset);
    }
}

} // namespace

int main() {
    ShowGraph();
    SetSolidBrush();
    SetBrushColor(0x304050);
    SetPenColor(0x304050);
    DrawRectangle(0, 0, 640, 480);

    SetBrushColor(0xF0F8FF);
    SetPenColor(0x202020);
    DrawCircle(CentreX, CentreY, Radius);
    SetHollowBrush();
    DrawCircle(CentreX, CentreY, Radius - 6);

    for (std::int32_t minute = 0; minute < 60; ++minute) {
        const double inner = minute % 5 == 0 ? Radius - 26 : Radius - 16;
        const Point from = Dial(minute / 60.0, inner);
        const Point to = Dial(minute / 60.0, Radius - 8);
        DrawLine(from.x, from.y, to.x, to.y);
    }

    SetFontColor(0x202020);
    SelectFont("Liberation Serif", 28, 700, false, false, false, 0);
    for (std::int32_t hour = 1; hour <= 12; ++hour) {
        const std::string label = std::to_string(hour);
        const Point at = Dial(hour / 12.0, Radius - 48);
        // Text is placed by its top-left corner: centre it roughly on the point.
        WriteText(at.x - 7 * static_cast<std::int32_t>(label.size()), at.y - 15, label);
    }

    constexpr double Hours = 10, Minutes = 9, Seconds = 30;
    Hand((Hours + Minutes / 60) / 12, 110, 5, 0x202020);
    Hand((Minutes + Seconds / 60) / 60, 165, 3, 0x202020);
    Hand(Seconds / 60, 175, 1, 0x0000D0);
    SetSolidBrush();
    SetBrushColor(0x0000D0);
    SetPenColor(0x0000D0);
    DrawCircle(CentreX, CentreY, 5);

    Refresh();
    WaitForKey();
    CloseGraph();
    return 0;
}
