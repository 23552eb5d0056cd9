// report: a batch program that draws a plot and saves it as report.png (or
// the path given), never showing a window. It draws on a picture, so it also
// runs where there is no display at all. Exit code 0 once the file is written.
#include <Graph.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr std::int32_t Width = 480;
constexpr std::int32_t Height = 320;
constexpr std::int32_t Left = 50;
constexpr std::int32_t Top = 40;
constexpr std::int32_t Right = Width - 20;
constexpr std::int32_t Bottom = Height - 40;

// A damped wave, a sample for each of 61 days.
double Sample(int day) {
    return std::exp(-day / 40.0) * std::sin(day / 4.0) * 0.8 + 0.1;
}

std::int32_t PlotX(int day) {
    return Left + (Right - Left) * day / 60;
}

std::int32_t PlotY(double value) {
    return static_cast<std::int32_t>(std::lround(Top + (Bottom - Top) * (1 - value) / 2));
}

void Axes() {
    SetPenColor(Rgb(180, 180, 180));
    for (int tick = 0; tick <= 60; tick += 10)
        DrawLine(PlotX(tick), Top, PlotX(tick), Bottom);
    SetPenColor(Rgb(0, 0, 0));
    DrawLine(Left, Bottom, Right, Bottom);
    DrawLine(Left, Top, Left, Bottom);
    SetFontColor(Rgb(0, 0, 0));
    SelectFont("Liberation Sans", 14, 400, false, false, false, 0);
    for (int tick = 0; tick <= 60; tick += 10) {
        const std::string label = std::to_string(tick);
        WriteText(PlotX(tick) - TextWidth(label) / 2, Bottom + 6, label);
    }
    SelectFont("Liberation Sans", 18, 700, false, false, false, 0);
    WriteText(Left, 10, "Signal over 60 days");
}

void Curve() {
    SetPenColor(Rgb(200, 40, 40));
    SetPenWidth(2);
    for (int day = 0; day < 60; ++day)
        DrawLine(PlotX(day), PlotY(Sample(day)), PlotX(day + 1), PlotY(Sample(day + 1)));
    SetPenWidth(1);
    SetBrushColor(Rgb(40, 90, 200));
    for (int day = 0; day <= 60; day += 5)
        DrawCircle(PlotX(day), PlotY(Sample(day)), 3);
}

} // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "report.png";
    if (!BeginPicture(Width, Height))
        return 1;
    ClearGraph(Rgb(255, 255, 255));
    Axes();
    Curve();
    return SavePicture(path, EndPicture()) ? 0 : 1;
}
