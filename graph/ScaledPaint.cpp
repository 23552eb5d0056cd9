// Scaled paint: under Wine, StretchBlt costs 4 to 6 ms for a x2 paint of
// 640 x 480, four times what it takes to widen the rows here, straight from
// the canvas's memory, and present them with one SetDIBitsToDevice.
//
// Runs under the buffer lock, on the window thread for a paint and on the
// program's thread for a present; the staging stays from paint to paint and
// goes with the buffer.
#include "ScaledPaint.h"

#include <cstdlib>
#include <cstring>

namespace graph::detail {

namespace {

struct TScaledStaging {
    std::uint32_t* Scaled;
    std::size_t ScaledCapacity; // in pixels
};
constinit TScaledStaging staging;

std::uint32_t* ScaledMemory(std::size_t pixels) {
    if (staging.ScaledCapacity < pixels) {
        if (pixels > SIZE_MAX / sizeof(std::uint32_t))
            return nullptr;
        auto* fresh = static_cast<std::uint32_t*>(std::malloc(pixels * sizeof(std::uint32_t)));
        if (!fresh)
            return nullptr;
        std::free(staging.Scaled);
        staging.Scaled = fresh;
        staging.ScaledCapacity = pixels;
    }
    return staging.Scaled;
}

} // namespace

void ScaleRows(const std::uint32_t* from, std::int32_t width, std::int32_t height,
               std::int32_t factor, std::uint32_t* to) {
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(factor);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint32_t* out =
            to + static_cast<std::size_t>(y) * row * static_cast<std::size_t>(factor);
        const std::uint32_t* in =
            from + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        std::uint32_t* pixel = out;
        for (std::int32_t x = 0; x < width; ++x) {
            for (std::int32_t k = 0; k < factor; ++k)
                *pixel++ = in[x];
        }
        // The other rows of the block are copies of the first.
        for (std::int32_t k = 1; k < factor; ++k)
            std::memcpy(out + static_cast<std::size_t>(k) * row, out, row * sizeof(std::uint32_t));
    }
}

bool PaintScaled(HDC target, const std::uint32_t* canvas, std::int32_t width, std::int32_t height,
                 std::int32_t factor, std::int32_t left, std::int32_t top) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                               static_cast<std::size_t>(factor) * static_cast<std::size_t>(factor);
    std::uint32_t* scaled = ScaledMemory(pixels);
    if (!scaled)
        return false;
    ScaleRows(canvas, width, height, factor, scaled);
    BITMAPINFO info = DibInfo(width * factor, -(height * factor));
    SetDIBitsToDevice(target, left, top, static_cast<DWORD>(width * factor),
                      static_cast<DWORD>(height * factor), 0, 0, 0,
                      static_cast<UINT>(height * factor), scaled, &info, DIB_RGB_COLORS);
    return true;
}

void ReleaseScaledStaging() {
    std::free(staging.Scaled);
    staging.Scaled = nullptr;
    staging.ScaledCapacity = 0;
}

} // namespace graph::detail
