// sprite_check STILL.rgb WALKER.rgba SHOT.rgb: whether a screenshot of the
// sprites example is one whole frame: the still picture (scenery and keyed
// coin, 640 x 480 RGB, composed by ImageMagick) with exactly one frame of the
// walker sheet (192 x 64 RGBA) blended over it at y = 300 and some x, by the
// formula (src * a + dst * (255 - a) + 127) / 255 per channel, cut at the
// window's edges. Prints the x and frame found; exit code 1 when none fits.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int Width = 640, Height = 480, FrameWidth = 48, FrameHeight = 64, SheetWidth = 192;
constexpr int WalkY = 300;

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const std::vector<unsigned char> still = Read(argv[1]), sheet = Read(argv[2]),
                                     shot = Read(argv[3]);
    if (still.size() != Width * Height * 3 || shot.size() != still.size() ||
        sheet.size() != SheetWidth * FrameHeight * 4) {
        std::fprintf(stderr, "sprite_check: the pictures are not of the example's sizes\n");
        return 2;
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
