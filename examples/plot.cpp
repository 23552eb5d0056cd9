// plot: y = sin x and a damped sine over two periods, on a dotted grid with
// labelled axes and a centred title; any key ends it.
#include <Graph.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Both ends are inclusive: the plot area spans 540 pixels across and 360 down, with its middle
// row, AxisY, at 250.
constexpr std::int32_t Left = 60, Right = 600, Top = 70, Bottom = 430;
constexpr std::int32_t AxisY = (Top + Bottom) / 2;
constexpr double XRange = 4 * std::numbers::pi;

// Maps 0 to Left and XRange to Right; pi, a quarter of the range, lands on 60 + 135 = 195.
std::int32_t ScreenX(double x) {
    return Left + static_cast<std::int32_t>(std::lround((Right - Left) * x / XRange));
}

std::int32_t ScreenY(double y) {
    // Subtracted because rows grow downwards: y = 1 gives row 70 and y = -1 gives row 430. Nothing
    // clips, so f has to stay within -1 to 1.
    return AxisY - static_cast<std::int32_t>(std::lround((Bottom - Top) / 2.0 * y));
}

// One point per screen column, joined by a single polyline.
template <class Function> void Plot(Function f) {
    std::vector<GraphPoint> points;
    // Turns each column back into x, the inverse of ScreenX; with Right included that makes 541
    // points.
    for (std::int32_t column = Left; column <= Right; ++column)
        points.push_back({column, ScreenY(f((column - Left) * XRange / (Right - Left)))});
    DrawPolyline(points);
}

} // namespace

int main() {
    ShowGraph();
    SetPenColor(0xFFFFFF);
    DrawRectangle(0, 0, 640, 480);

    SetPenStyle(2);
    SetPenColor(0xA0A0A0);
    for (std::int32_t half = 0; half <= 8; ++half) {
        const std::int32_t x = ScreenX(half * std::numbers::pi / 2);
        DrawLine(x, Top, x, Bottom + 1);
    }
    // Halves from -1 to 1 fall on rows 430, 340, 250, 160 and 70.
    for (std::int32_t half = -2; half <= 2; ++half) {
        const std::int32_t y = ScreenY(half / 2.0);
        DrawLine(Left, y, Right + 1, y);
    }
    // Solid again, and drawn after the grid so that the axes cover its dotted lines at x = 0 and y
    // = 0.
    SetPenStyle(0);
    SetPenColor(0x000000);
    DrawLine(Left, AxisY, Right + 1, AxisY);
    DrawLine(Left, Top, Left, Bottom + 1);

    // Also makes the text background transparent, so the labels leave the grid around their
    // letters visible.
    SetHollowBrush();
    SetFontColor(0x000000);
    SelectFont("Liberation Sans", 16, 400, false, false, false, 0);
    for (std::int32_t multiple = 1; multiple <= 4; ++multiple) {
        const std::string label = (multiple == 1 ? "" : std::to_string(multiple)) + "pi";
        WriteText(ScreenX(multiple * std::numbers::pi) + 3, AxisY + 3, label);
    }
    WriteText(Left - 20, ScreenY(1.0) - 8, "1");
    WriteText(Left - 26, ScreenY(-1.0) - 8, "-1");
    WriteText(Left - 20, AxisY - 8, "0");

    SetPenColor(0xC00000);
    Plot([](double x) { return std::sin(x); });
    SetPenColor(0x0000C0);
    Plot([](double x) { return std::exp(-x / 6) * std::sin(3 * x); });

    // The title, in the colours of its curves, centred by its measured width.
    SelectFont("Liberation Sans", 20, 700, false, false, false, 0);
    const std::string_view first = "sin x", joint = "  and  ", second = "exp(-x/6) sin 3x";
    // Needs the title font already selected, since the widths depend on it.
    std::int32_t x = (GraphWidth() - TextWidth(first) - TextWidth(joint) - TextWidth(second)) / 2;
    SetFontColor(0xC00000);
    WriteText(x, 24, first);
    x += TextWidth(first);
    SetFontColor(0x000000);
    WriteText(x, 24, joint);
    x += TextWidth(joint);
    SetFontColor(0x0000C0);
    WriteText(x, 24, second);

    Refresh();
    WaitForKey();
    CloseGraph();
    return 0;
}
