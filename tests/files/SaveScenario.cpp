// save_scenario [WIDTH HEIGHT]: draws a picture with every channel value at an
// odd client size (BMP rows need padding), saves it as picture.png and
// picture.bmp with SaveGraph, and writes the buffer's pixels to pixels.rgb
// (red, green, blue, rows top down) for decode.sh to compare against. With a
// size, the canvas is made that size by SetGraphSize first: one over the
// picture limits is saved in rows.
#include "GraphState.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace graph::detail;

namespace {

int Width = 301;
int Height = 203;

// The buffer's pixels copied by BitBlt into a bitmap whose bits the program
// owns: another path than SaveGraph's own read.
std::vector<unsigned char> BufferRgb() {
    BITMAPINFO info = DibInfo(Width, -Height);
    void* bits = nullptr;
    const HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ placeholder = SelectObject(dc, copy);
    bool copied = false;
    {
        BufferGuard guard;
        copied = bits && BitBlt(dc, 0, 0, Width, Height, GraphState.BufferDC, 0, 0, SRCCOPY);
    }
    GdiFlush();
    std::vector<unsigned char> rgb;
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (std::size_t i = 0;
         copied && i < static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height); ++i) {
        rgb.push_back(static_cast<unsigned char>(pixels[i] >> 16));
        rgb.push_back(static_cast<unsigned char>(pixels[i] >> 8));
        rgb.push_back(static_cast<unsigned char>(pixels[i]));
    }
    SelectObject(dc, placeholder);
    DeleteDC(dc);
    DeleteObject(copy);
    return rgb;
}

void Draw() {
    std::vector<GraphColor> row(static_cast<std::size_t>(Width));
    for (std::int32_t y = 0; y < Height; ++y) {
        for (std::int32_t x = 0; x < Width; ++x) {
            const auto red = static_cast<GraphColor>(x * 255 / (Width - 1));
            const auto green = static_cast<GraphColor>(y * 255 / (Height - 1));
            const auto blue = static_cast<GraphColor>((x + y) & 0xFF);
            row[static_cast<std::size_t>(x)] = red | green << 8 | blue << 16;
        }
        DrawPixels(0, y, Width, row);
    }
    SetBrushColor(0x00C0FF);
    DrawPolygon({{150, 10}, {290, 190}, {10, 120}, {290, 120}, {10, 190}});
    SetFontColor(0x800080);
    WriteText(5, 5, u8"Grüße");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        Width = std::atoi(argv[1]);
        Height = std::atoi(argv[2]);
    }
    // The window's client area takes the odd size, and the buffer with it.
    const bool sized = argc == 3 ? SetGraphSize(Width, Height)
                                 : SetWindowPos(GraphState.WindowHandle, nullptr, 0, 0, Width,
                                                Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!sized || GraphWidth() != Width || GraphHeight() != Height) {
        std::fprintf(stderr, "save_scenario: client area is not %d x %d\n", Width, Height);
        return 1;
    }
    Draw();
    if (!SaveGraph("picture.png") || !SaveGraph(u8"picture.bmp")) {
        std::fprintf(stderr, "save_scenario: SaveGraph failed\n");
        return 1;
    }
    const std::vector<unsigned char> rgb = BufferRgb();
    FILE* out = std::fopen("pixels.rgb", "wb");
    if (rgb.empty() || !out || std::fwrite(rgb.data(), rgb.size(), 1, out) != 1 ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "save_scenario: cannot write pixels.rgb\n");
        return 1;
    }
    std::printf("%d %d\n", Width, Height);
    return 0;
}
