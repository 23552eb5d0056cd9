// bounce: a ball bouncing off the edges of the window, 60 frames a second.
// Each frame is drawn whole and then shown with RefreshNow, so the screen never
// shows a frame half-drawn; WaitFrame keeps the pace, and each wall gives a
// short beep. Any key ends it, and so does closing the window.
#include <Graph.h>

#include <cstdint>

namespace {

constexpr GraphColor Background = 0x402010;
constexpr GraphColor Ball = 0x20C0FF;
constexpr std::int32_t Radius = 30;

// One coordinate of the ball: moves by speed, turning back at either wall;
// true when it did.
bool Step(std::int32_t& at, std::int32_t& speed, std::int32_t size) {
    at += speed;
    if (at < Radius || at > size - Radius) {
        speed = -speed;
        at += 2 * speed;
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
    std::int32_t x = 100, y = 80, dx = 5, dy = 3;
    while (GraphOpen() && !KeyPressed()) {
        ClearGraph(Background);
        DrawCircle(x, y, Radius);
        RefreshNow();
        WaitFrame(60);
        if (Step(x, dx, GraphWidth()) | Step(y, dy, GraphHeight()))
            PlayTone(660, 40);
    }
    CloseGraph();
    return 0;
}
