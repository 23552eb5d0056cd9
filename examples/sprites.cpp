// sprites: a figure from a sprite sheet with transparency walks across a
// scenery picture at 60 frames a second, past a coin whose magenta
// background is keyed out. The pictures are files (sprite_pictures makes
// them): walker.png, 4 frames of 48 x 64 side by side; coin.bmp; scenery.png.
// Two signs are composed once on transparent pictures: an arrow drawn with
// BeginPicture, flipped to point the other way, each labelled. Any key ends
// it, and so does closing the window. With a folder as its argument it only
// saves the two signs there (sign-right.png, sign-left.png) and ends.
#include <Graph.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::int32_t FrameWidth = 48;
constexpr std::int32_t FrameHeight = 64;
constexpr std::int32_t WalkY = 300;
constexpr std::int32_t SignWidth = 96;
constexpr std::int32_t SignHeight = 56;

// A round arrow badge pointing right, with a border; invisible around it.
GraphPicture Arrow() {
    if (!BeginPicture(SignWidth, SignHeight))
        return {};
    SetPenColor(Rgb(90, 50, 10));
    SetPenWidth(3);
    SetBrushColor(Rgb(250, 200, 60));
    DrawCircle(48, 20, 17);
    SetPenWidth(1);
    SetBrushColor(Rgb(90, 50, 10));
    DrawPolygon({{36, 16}, {50, 16}, {50, 9}, {62, 20}, {50, 31}, {50, 24}, {36, 24}});
    return EndPicture();
}

// The arrow with a label under it, drawn on a copy of it.
GraphPicture Labelled(const GraphPicture& arrow, const char* label) {
    if (!BeginPicture(arrow))
        return {};
    SetHollowBrush();
    SetFontColor(Rgb(255, 255, 255));
    SelectFont("Liberation Sans", 16, 700, false, false, false, 0);
    WriteText((SignWidth - TextWidth(label)) / 2, 38, label);
    return EndPicture();
}

} // namespace

int main(int argc, char** argv) {
    const GraphPicture arrow = Arrow();
    const GraphPicture right = Labelled(arrow, "shop");
    const GraphPicture left = Labelled(FlipPicture(arrow, true, false), "home");
    if (argc > 1) {
        const std::string folder = argv[1];
        return SavePicture(folder + "\\sign-right.png", right) &&
                       SavePicture(folder + "\\sign-left.png", left)
                   ? 0
                   : 1;
    }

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
        DrawPicture(20, 20, left);
        DrawPicture(520, 20, right);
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
