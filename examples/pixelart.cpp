// pixelart: a pixel-art landscape drawn into the 640 x 480 canvas with one
// DrawPixels, shown sharp and large: zoom 3 where the screen has room, else 2.
// F11 toggles the scaled full screen (no mode change); Esc or closing the
// window ends it.
#include <Graph.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int32_t Width = 640, Height = 480;

// The scene, one colour per canvas pixel: sky bands, a sun, two rows of
// hills, a house and a path, all of blocky 4 x 4 "art pixels".
GraphColor Scene(std::int32_t x, std::int32_t y) {
    const std::int32_t ax = x / 4, ay = y / 4; // 160 x 120 art pixels
    const std::int32_t sunX = ax - 120, sunY = ay - 24;
    if (sunX * sunX + sunY * sunY < 100)
        return 0x40E0FF;
    const std::int32_t farHills = 70 + (ax * 7 % 23) / 4 + (ax / 16 % 2) * 4;
    const std::int32_t nearHills = 88 + (ax * 13 % 17) / 5 - (ax / 20 % 3) * 2;
    if (ax >= 40 && ax < 60 && ay >= nearHills - 22 && ay < nearHills - 6) {
        if (ax >= 48 && ax < 53 && ay >= nearHills - 13)
            return 0x204080; // the door
        return 0x3050C0;
    }
    if (ay >= nearHills - 30 + (ax < 50 ? 50 - ax : ax - 50) && ay < nearHills - 22 && ax >= 38 &&
        ax < 62)
        return 0x2020A0; // the roof
    if (ay >= nearHills)
        return (ax + ay) % 9 == 0 ? 0x208040 : (ax / 2 == 25 ? 0x4080B0 : 0x30A050);
    if (ay >= farHills)
        return 0x508060;
    return static_cast<GraphColor>(0xC08040 + (ay / 8) * 0x040300);
}

} // namespace

int main() {
    if (!SetZoom(3))
        SetZoom(2);
    ShowGraph();
    std::vector<GraphColor> pixels(static_cast<std::size_t>(Width) * Height);
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x)
            pixels[static_cast<std::size_t>(y * Width + x)] = Scene(x, y);
    DrawPixels(0, 0, Width, pixels);
    RefreshNow();
    bool fullScreen = false;
    for (;;) {
        const GraphKey key = ReadKey();
        if (key.Code == 0 || key.Code == KeyEscape) // 0: the window was closed
            break;
        if (key.Code == KeyF11 && SetScaledFullScreen(!fullScreen)) {
            fullScreen = !fullScreen;
            RefreshNow();
        }
    }
    CloseGraph();
    return 0;
}
