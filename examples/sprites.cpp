// sprites: a figure from a sprite sheet with transparency walks across a
// scenery picture at 60 frames a second, past a coin whose magenta
// background is keyed out. The pictures are files (sprite_pictures makes
// them): walker.png, 4 frames of 48 x 64 side by side; coin.bmp; scenery.png.
// Any key ends it, and so does closing the window.
#include <Graph.h>

#include <cstdint>

namespace {

constexpr std::int32_t FrameWidth = 48;
constexpr std::int32_t FrameHeight = 64;
constexpr std::int32_t WalkY = 300;

} // namespace

int main() {
    const GraphPicture scenery = LoadPicture("scenery.png");
    const GraphPicture walker = LoadPicture("walker.png");
    GraphPicture coin = LoadPicture("coin.bmp");
    if (scenery.Pixels.empty() || walker.Pixels.empty() || coin.Pixels.empty())
        return 1;
    MakeTransparent(coin, Rgb(255, 0, 255));

    ShowGraph();
    std::int32_t x = -FrameWidth;
    for (std::int32_t step = 0; GraphOpen() && !KeyPressed(); ++step) {
        DrawPicture(0, 0, scenery);
        DrawPicture(300, 200, coin);
        // A new frame of the sheet every 8 steps of 2 pixels.
        const std::int32_t frame = step / 8 % 4;
        DrawPicture(x, WalkY, walker, frame * FrameWidth, 0, FrameWidth, FrameHeight);
        RefreshNow();
        WaitFrame(60);
        x = x + 2 > GraphWidth() ? -FrameWidth : x + 2;
    }
    CloseGraph();
    return 0;
}
