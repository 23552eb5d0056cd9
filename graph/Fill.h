// Area fill internals: the scanline fill over a picture in memory, apart from
// the platform, so that it can be tested alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace graph::detail {

// A rectangle of pixels: Left and Top inside it, Right and Bottom just past it.
struct FillBox {
    std::int32_t Left;
    std::int32_t Top;
    std::int32_t Right;
    std::int32_t Bottom;
};
// Gives the colour fill to every pixel 4-connected to (x, y) through pixels
// whose low 24 bits are not border, as the platform's FloodFill does. pixels is width x
// height, row by row. Returns the rectangle the changed pixels lie in; empty,
// with pixels untouched, when (x, y) is outside, is itself border, or the fill
// cannot have the memory it needs. Besides pixels it uses a bit a pixel and a
// stack of runs that holds at most one run for each pixel filled.
std::optional<FillBox> ScanlineFill(std::span<std::uint32_t> pixels, std::int32_t width,
                                    std::int32_t height, std::int32_t x, std::int32_t y,
                                    std::uint32_t border, std::uint32_t fill);

} // namespace graph::detail
