// sprite_check STILL.rgb WALKER.rgba SHOT.rgb [SIGN.rgba X Y]...: whether a
// screenshot of the sprites example is one whole frame: the still picture
// (scenery and keyed coin, 640 x 480 RGB, composed by ImageMagick, with each
// 96 x 56 RGBA sign blended over it at X, Y) with exactly one frame of the
// walker sheet (192 x 64 RGBA) blended over it at y = 300 and some x, by the
// formula (src * a + dst * (255 - a) + 127) / 255 per channel, cut at the
// window's edges. Prints the x and frame found; exit code 1 when none fits.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int Width = 640, Height = 480, FrameWidth = 48, FrameHeight = 64, SheetWidth = 192;
constexpr int WalkY = 300;
constexpr int SignWidth = 96, SignHeight = 56;

std::vector<unsigned char> Read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture expected with frame f at x, compared with the shot.
bool Fits(const std::vector<unsigned char>& still, const std::vector<unsigned char>& sheet,
          const std::vector<unsigned char>& shot, int x, int f) {
    for (int y = 0; y < Height; ++y) {
        for (int bx = 0; bx < Width; ++bx) {
            const unsigned char* under = &still[(y * Width + bx) * 3];
            const unsigned char* seen = &shot[(y * Width + bx) * 3];
            const int i = bx - x, j = y - WalkY;
            const bool covered = i >= 0 && i < FrameWidth && j >= 0 && j < FrameHeight;
            for (int c = 0; c < 3; ++c) {
                int expected = under[c];
                if (covered) {
                    const unsigned char* s = &sheet[(j * SheetWidth + f * FrameWidth + i) * 4];
                    expected = (s[c] * s[3] + under[c] * (255 - s[3]) + 127) / 255;
                }
                if (seen[c] != expected)
                    return false;
            }
        }
    }
    return true;
}

// Blends a sign over the still picture as the example draws it.
void Blend(std::vector<unsigned char>& still, const std::vector<unsigned char>& sign, int x,
           int y) {
    for (int j = 0; j < SignHeight; ++j) {
        for (int i = 0; i < SignWidth; ++i) {
            const unsigned char* s = &sign[(j * SignWidth + i) * 4];
            unsigned char* under = &still[((y + j) * Width + x + i) * 3];
            for (int c = 0; c < 3; ++c)
                under[c] =
                    static_cast<unsigned char>((s[c] * s[3] + under[c] * (255 - s[3]) + 127) / 255);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (argc - 4) % 3 != 0)
        return 2;
    std::vector<unsigned char> still = Read(argv[1]);
    const std::vector<unsigned char> sheet = Read(argv[2]), shot = Read(argv[3]);
    if (still.size() != Width * Height * 3 || shot.size() != still.size() ||
        sheet.size() != SheetWidth * FrameHeight * 4) {
        std::fprintf(stderr, "sprite_check: the pictures are not of the example's sizes\n");
        return 2;
    }
    for (int a = 4; a + 2 < argc; a += 3) {
        const std::vector<unsigned char> sign = Read(argv[a]);
        const int x = std::atoi(argv[a + 1]), y = std::atoi(argv[a + 2]);
        if (sign.size() != SignWidth * SignHeight * 4 || x < 0 || y < 0 || x + SignWidth > Width ||
            y + SignHeight > Height) {
            std::fprintf(stderr, "sprite_check: a sign is not of the example's size or place\n");
            return 2;
        }
        Blend(still, sign, x, y);
    }
    for (int x = -FrameWidth; x <= Width; ++x) {
        for (int f = 0; f < 4; ++f) {
            if (Fits(still, sheet, shot, x, f)) {
                std::printf("x %d frame %d\n", x, f);
                return 0;
            }
        }
    }
    return 1;
}
