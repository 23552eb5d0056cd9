// mandelbrot: the Mandelbrot set, every pixel computed into one frame in
// memory and drawn with a single DrawPixels; any key ends it.
//
// The arithmetic is fixed point, 2^-26 a unit: the same picture comes out on
// every processor and every compiler, which floating point does not promise.
#include <Graph.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int32_t Width = 640, Height = 480;
constexpr std::int32_t Limit = 200;
constexpr int Shift = 26;
constexpr std::int64_t One = std::int64_t{1} << Shift;

// Iterations until z = z^2 + c leaves the circle of radius 2; Limit if never.
std::int32_t Escape(std::int64_t cx, std::int64_t cy) {
    std::int64_t zx = 0, zy = 0;
    for (std::int32_t n = 0; n < Limit; ++n) {
        const std::int64_t xx = zx * zx >> Shift, yy = zy * zy >> Shift;
        if (xx + yy > 4 * One)
            return n;
        zy = (zx * zy >> (Shift - 1)) + cy;
        zx = xx - yy + cx;
    }
    return Limit;
}

// Black inside the set; outside, bands from deep blue through orange to white.
GraphColor Shade(std::int32_t n) {
    if (n == Limit)
        return 0x000000;
    const auto t = static_cast<std::uint32_t>(n * 255 / Limit);
    const std::uint32_t red = t * 4 > 255 ? 255 : t * 4;
    const std::uint32_t green = t * 2 > 255 ? 255 : t * 2;
    const std::uint32_t blue = 255 - (t * 3 > 255 ? 255 : t * 3) / 2;
    return red | green << 8 | blue << 16;
}

} // namespace

int main() {
    ShowGraph();
    // The real axis from -2.25 to 0.95, the imaginary axis centred, square pixels.
    const std::int64_t step = 32 * One / 10 / Width;
    const std::int64_t left = -225 * One / 100;
    const std::int64_t top = step * Height / 2;
    std::vector<GraphColor> frame(static_cast<std::size_t>(Width) * Height);
    for (std::int32_t y = 0; y < Height; ++y) {
        for (std::int32_t x = 0; x < Width; ++x)
            frame[static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)] =
                Shade(Escape(left + x * step, top - y * step));
    }
    DrawPixels(0, 0, Width, frame);
    RefreshNow();
    WaitForKey();
    CloseGraph();
    return 0;
}
