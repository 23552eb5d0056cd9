// bounce: a ball bouncing off the edges of the window, 60 frames a second.
// Each frame is drawn whole and then shown with RefreshNow, so the screen never
// shows a frame half-drawn; WaitFrame keeps the pace, and GraphSeconds gives
// the ball its speed in pixels a second, whatever the frame rate. Each wall
// gives a short beep. Any key ends it, and so does closing the window.
#include <Graph.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr GraphColor Background = 0x402010;
constexpr GraphColor Ball = 0x20C0FF;
constexpr std::int32_t Radius = 30;

// One coordinate of the ball: moves at speed for that many seconds, turning
// back at either wall; true when it did.
bool Step(double& at, double& speed, double seconds, std::int32_t size) {
    at += speed * seconds;
    if (at < Radius || at > size - Radius) {
        speed = -speed;
        at = std::max<double>(Radius, std::min<double>(at, size - Radius));
        return true;
    }
    return false;
}

} // namespace

int main() {
    ShowGraph();

    SetSolidBrush();
    SetBrushColor(Ball);
    SetPenColor(Ball);
    double x = 100, y = 80, dx = 300, dy = 180; // pixels a second
    double before = GraphSeconds();
    while (GraphOpen() && !KeyPressed()) {
        ClearGraph(Background);
        DrawCircle(static_cast<std::int32_t>(std::lround(x)),
                   static_cast<std::int32_t>(std::lround(y)), Radius);
        RefreshNow();
        WaitFrame(60);
        const double now = GraphSeconds();
        if (Step(x, dx, now - before, GraphWidth()) | Step(y, dy, now - before, GraphHeight()))
            PlayTone(660, 40);
        before = now;
    }
    CloseGraph();
    return 0;
}
