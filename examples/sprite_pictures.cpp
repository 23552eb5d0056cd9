// sprite_pictures DIR: makes the pictures that sprites.cpp loads, computed
// pixel by pixel and written with SavePicture:
//   walker.png   a sheet of 4 frames of 48 x 64, a figure that walks, with
//                invisible surroundings, a half-transparent shadow and a cape
//                the scenery shows through
//   coin.bmp     a 32 x 32 coin on magenta, the colour sprites.cpp keys out
//   scenery.png  640 x 480: sky, sun and hills
#include <Graph.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace {

GraphPicture Blank(std::int32_t width, std::int32_t height, GraphColor colour) {
    GraphPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                          colour);
    return picture;
}

void Put(GraphPicture& picture, std::int32_t x, std::int32_t y, GraphColor colour) {
    if (x >= 0 && y >= 0 && x < picture.Width && y < picture.Height)
        picture.Pixels[static_cast<std::size_t>(y * picture.Width + x)] = colour;
}

void Disc(GraphPicture& picture, double cx, double cy, double rx, double ry, GraphColor colour) {
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        for (std::int32_t x = 0; x < picture.Width; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1)
                Put(picture, x, y, colour);
        }
    }
}

// A thick line from (x1, y1) to (x2, y2).
void Limb(GraphPicture& picture, double x1, double y1, double x2, double y2, GraphColor colour) {
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        Disc(picture, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, 2.5, 2.5, colour);
    }
}

GraphPicture Walker() {
    constexpr std::int32_t Frame = 48;
    GraphPicture sheet = Blank(4 * Frame, 64, GraphNoColor);
    for (int f = 0; f < 4; ++f) {
        GraphPicture frame = Blank(Frame, 64, GraphNoColor);
        const double swing = std::sin(f * std::numbers::pi / 2) * 9;
        // The shadow lets the ground show through, half covered.
        Disc(frame, 24, 60, 16, 3.5, Rgb(0, 0, 0) | 0x80000000);
        // A cape of glass that the scenery shows through.
        Disc(frame, 17, 32, 9, 15, Rgb(120, 220, 255) | 0x60000000);
        Limb(frame, 24, 38, 24 + swing, 57, Rgb(40, 40, 140));
        Limb(frame, 24, 38, 24 - swing, 57, Rgb(60, 60, 170));
        Limb(frame, 24, 20, 24 - swing, 34, Rgb(220, 180, 140));
        Disc(frame, 24, 28, 8, 12, Rgb(200, 40, 40));
        Limb(frame, 24, 20, 24 + swing, 34, Rgb(240, 200, 160));
        Disc(frame, 24, 10, 7, 7, Rgb(240, 200, 160));
        for (std::int32_t y = 0; y < 64; ++y) {
            for (std::int32_t x = 0; x < Frame; ++x)
                Put(sheet, f * Frame + x, y, frame.Pixels[static_cast<std::size_t>(y * Frame + x)]);
        }
    }
    return sheet;
}

GraphPicture Coin() {
    GraphPicture coin = Blank(32, 32, Rgb(255, 0, 255));
    Disc(coin, 16, 16, 14, 14, Rgb(180, 130, 0));
    Disc(coin, 15, 15, 11, 11, Rgb(250, 210, 40));
    Disc(coin, 12, 11, 3, 3, Rgb(255, 250, 200));
    return coin;
}

GraphPicture Scenery() {
    GraphPicture scenery = Blank(640, 480, 0);
    for (std::int32_t y = 0; y < 480; ++y) {
        for (std::int32_t x = 0; x < 640; ++x) {
            const double ground = 330 + 25 * std::sin(x / 70.0) + 10 * std::sin(x / 23.0 + 1);
            GraphColor colour;
            if (y < ground) {
                colour = Rgb(static_cast<std::uint8_t>(90 + y / 4),
                             static_cast<std::uint8_t>(150 + y / 5), 230);
            } else {
                const auto shade = static_cast<std::uint8_t>(150 - (y - 300) / 3);
                colour = Rgb(40, shade, 30);
            }
            Put(scenery, x, y, colour);
        }
    }
    Disc(scenery, 520, 90, 40, 40, Rgb(255, 230, 120));
    return scenery;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    const bool saved = SavePicture(dir + "/walker.png", Walker()) &&
                       SavePicture(dir + "/coin.bmp", Coin()) &&
                       SavePicture(dir + "/scenery.png", Scenery());
    return saved ? 0 : 1;
}
