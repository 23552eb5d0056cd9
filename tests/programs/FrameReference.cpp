// Draws what the animation and pixel examples should show, with the platform's
// own calls on a memory device context made like the library's back buffer,
// and saves it as a 24-bit BMP file.
//   frame_reference ball RADIUS OUT.bmp   one ball of bounce in its 2R x 2R box
//   frame_reference mandelbrot OUT.bmp    mandelbrot's 640 x 480 frame, SetPixel by pixel
//   frame_reference pixelart OUT.bmp      pixelart's 640 x 480 canvas, SetPixel by pixel
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// bounce's colours.
constexpr COLORREF Background = 0x402010, Ball = 0x20C0FF;

// mandelbrot's arithmetic, step by step as the example does it.
constexpr int Limit = 200, Shift = 26;
// Fixed point with 26 fraction bits, so One stands for 1.0. Over the region drawn here z stays
// below 7 in each part, so a product, which carries 52 fraction bits until it is shifted back,
// fits in 64 bits.
constexpr std::int64_t One = std::int64_t{1} << Shift;

int Escape(std::int64_t cx, std::int64_t cy) {
    std::int64_t zx = 0, zy = 0;
    for (int n = 0; n < Limit; ++n) {
        const std::int64_t xx = zx * zx >> Shift, yy = zy * zy >> Shift;
        // The test comes before the update and is strict, so |z| of exactly 2 goes on. With c = 1,
        // z runs 0, 1, 2, 5 and the result is 3.
        if (xx + yy > 4 * One)
            return n;
        // Shifting by one bit less doubles the product, giving 2 * zx * zy. This must come before
        // zx changes; xx and yy already hold the old squares.
        zy = (zx * zy >> (Shift - 1)) + cy;
        zx = xx - yy + cx;
    }
    return Limit;
}

COLORREF Shade(int n) {
    if (n == Limit)
        return 0;
    // Since n is below Limit here, t is at most 253. For n = 50, t is 63 and the colour is red
    // 252, green 126, blue 161.
    const auto t = static_cast<unsigned>(n * 255 / Limit);
    const unsigned red = t * 4 > 255 ? 255 : t * 4, green = t * 2 > 255 ? 255 : t * 2;
    const unsigned blue = 255 - (t * 3 > 255 ? 255 : t * 3) / 2;
    return RGB(red, green, blue);
}

void Mandelbrot(HDC dc, int width, int height) {
    // One step serves both axes, so the plane is not stretched: 3.2 units across the width, about
    // 0.005 a pixel at 640.
    const std::int64_t step = 32 * One / 10 / width;
    // Row height / 2 falls on the real axis, because y counts down from top.
    const std::int64_t left = -225 * One / 100, top = step * height / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            SetPixel(dc, x, y, Shade(Escape(left + x * step, top - y * step)));
    }
}

// pixelart's scene, as the example computes it.
COLORREF Scene(int x, int y) {
    // Each cell is a 4 x 4 pixel block, giving 160 x 120 cells. The tests below run front to back,
    // and the first match hides whatever lies behind it.
    const int ax = x / 4, ay = y / 4;
    const int sunX = ax - 120, sunY = ay - 24;
    if (sunX * sunX + sunY * sunY < 100)
        return 0x40E0FF;
    // Hill tops are cell rows, smaller being higher: 70 to 79 for the far hills, 84 to 91 for the
    // near ones.
    const int farHills = 70 + (ax * 7 % 23) / 4 + (ax / 16 % 2) * 4;
    const int nearHills = 88 + (ax * 13 % 17) / 5 - (ax / 20 % 3) * 2;
    if (ax >= 40 && ax < 60 && ay >= nearHills - 22 && ay < nearHills - 6) {
        if (ax >= 48 && ax < 53 && ay >= nearHills - 13)
            return 0x204080;
        return 0x3050C0;
    }
    // A triangle with its tip at column 50, one row shorter for each column away. At distance 7
    // one row is left, at 8 none.
    if (ay >= nearHills - 30 + (ax < 50 ? 50 - ax : ax - 50) && ay < nearHills - 22 && ax >= 38 &&
        ax < 62)
        return 0x2020A0;
    if (ay >= nearHills)
        return (ax + ay) % 9 == 0 ? 0x208040 : (ax / 2 == 25 ? 0x4080B0 : 0x30A050);
    if (ay >= farHills)
        return 0x508060;
    // The colour steps every 8 cell rows, adding 4 to blue and 3 to green. At most nine steps show
    // above the hills, so no channel carries into the next.
    return static_cast<COLORREF>(0xC08040 + (ay / 8) * 0x040300);
}

void PixelArt(HDC dc, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            SetPixel(dc, x, y, Scene(x, y));
    }
}

void OneBall(HDC dc, int radius) {
    const HBRUSH background = CreateSolidBrush(Background);
    const RECT all{0, 0, 2 * radius, 2 * radius};
    FillRect(dc, &all, background);
    DeleteObject(background);
    const HGDIOBJ pen = SelectObject(dc, CreatePen(PS_SOLID, 1, Ball));
    const HGDIOBJ brush = SelectObject(dc, CreateSolidBrush(Ball));
    Ellipse(dc, 0, 0, 2 * radius, 2 * radius);
    // Putting the old pen back returns the one created above, which can be deleted only once it is
    // out of the device context.
    DeleteObject(SelectObject(dc, pen));
    DeleteObject(SelectObject(dc, brush));
}

// A DIB header; a negative height is a top-down DIB.
BITMAPINFO DibHeader(int width, int height, WORD bitCount) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The positive height makes GetDIBits deliver the bottom row first, as a BMP file stores it, so
// the rows are written unchanged.
bool SaveBmp(HDC dc, HBITMAP bitmap, int width, int height, const char* path) {
    BITMAPINFO info = DibHeader(width, height, 24);
    // Rows are padded to a multiple of 4 bytes: a width of 10 needs 30 and takes 32.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<BYTE> rows(stride * static_cast<DWORD>(height));
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS) !=
        height)
        return false;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(rows.size());
    info.bmiHeader.biSizeImage = static_cast<DWORD>(rows.size());
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                         std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                         std::fwrite(rows.data(), rows.size(), 1, out) == 1;
    // fclose stands first so that the file is closed even after a failed write, and an error in
    // its final flush also counts.
    return std::fclose(out) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    const bool ball = argc == 4 && std::strcmp(argv[1], "ball") == 0;
    const bool mandelbrot = argc == 3 && std::strcmp(argv[1], "mandelbrot") == 0;
    const bool pixelArt = argc == 3 && std::strcmp(argv[1], "pixelart") == 0;
    if (!ball && !mandelbrot && !pixelArt) {
        std::fprintf(stderr, "usage: frame_reference ball RADIUS OUT.bmp | mandelbrot OUT.bmp | "
                             "pixelart OUT.bmp\n");
        return 2;
    }
    const int radius = ball ? std::atoi(argv[2]) : 0;
    const int width = ball ? 2 * radius : 640, height = ball ? 2 * radius : 480;
    // The back buffer's kind: a top-down 32-bit DIB section.
    const HDC dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = DibHeader(width, -height, 32);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap)
        return 1;
    const HGDIOBJ placeholder = SelectObject(dc, bitmap);
    if (ball)
        OneBall(dc, radius);
    else if (mandelbrot)
        Mandelbrot(dc, width, height);
    else
        PixelArt(dc, width, height);
    // GetDIBits requires that the bitmap not be selected into a device context, so this comes
    // before SaveBmp.
    SelectObject(dc, placeholder);
    const char* out = argv[argc - 1];
    const bool saved = SaveBmp(dc, bitmap, width, height, out);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (!saved)
        std::fprintf(stderr, "frame_reference: could not write %s\n", out);
    return saved ? 0 : 1;
}
