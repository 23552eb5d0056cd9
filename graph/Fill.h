// Area fill internals: the scanline fill over bit masks, apart from the
// platform, so that it can be tested alone, and its form over a picture in
// memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// A bit for each pixel of a picture, row by row, all clear at first.
class PixelBits {
  public:
    explicit PixelBits(std::size_t count);
    // False when its memory could not be had.
    bool Usable() const { return words_ != nullptr; }
    bool Has(std::size_t i) const { return (words_[i / 32] >> (i % 32)) & 1u; }
    void Set(std::size_t i) { words_[i / 32] |= 1u << (i % 32); }

  private:
    std::unique_ptr<std::uint32_t[]> words_;
};

// The pending runs a fill of a width x height picture keeps at most: enough
// that a winding area seldom needs more, and a few MiB at the largest canvas.
std::size_t FillStackRuns(std::int32_t width, std::int32_t height);

// Sets in claims the bit of every pixel 4-connected to (x, y) through pixels
// whose border bit is clear, as the platform's FloodFill finds them; both
// masks are width x height. At most stackRuns runs wait at once: when more
// would, the fill goes on and then looks through claims for the pixels whose
// neighbours it has not seen, so it needs no more memory than that. Returns
// the rectangle the claimed pixels lie in; empty, with claims untouched, when
// (x, y) is outside or itself border, or the stack cannot be had.
std::optional<FillBox> ClaimArea(const PixelBits& border, PixelBits& claims, std::int32_t width,
                                 std::int32_t height, std::int32_t x, std::int32_t y,
                                 std::size_t stackRuns);

// ClaimArea over a width x height picture of pixels, row by row, up to the
// colour border, giving every claimed pixel the colour fill. Empty, with
// pixels untouched, as ClaimArea, or when the masks cannot be had.
std::optional<FillBox> ScanlineFill(std::span<std::uint32_t> pixels, std::int32_t width,
                                    std::int32_t height, std::int32_t x, std::int32_t y,
                                    std::uint32_t border, std::uint32_t fill,
                                    std::size_t stackRuns);

} // namespace graph::detail
