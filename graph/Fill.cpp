// FillArea: the platform's FloodFill recurses once for each run of pixels it
// fills, so a long winding area overflows the program's stack. The fill here
// keeps its pending runs in memory of its own instead, and moves the buffer's
// pixels with the block path: one read of the buffer, one write of the
// rectangle that changed.
#include "Fill.h"

#include "GraphState.h"
#include "Pixels.h"

#include <algorithm>
#include <memory>
#include <new>

namespace graph::detail {

namespace {

// A run of pixels [Left, Right) in row Y, already claimed for the fill.
struct Run {
    std::int32_t Left;
    std::int32_t Right;
    std::int32_t Y;
};

class RunStack {
  public:
    bool Push(Run run) {
        if (size_ == capacity_ && !Grow())
            return false;
        runs_[size_++] = run;
        return true;
    }
    bool Empty() const { return size_ == 0; }
    Run Pop() { return runs_[--size_]; }

  private:
    bool Grow() {
        const std::size_t more = capacity_ == 0 ? 256 : capacity_ * 2;
        std::unique_ptr<Run[]> fresh(new (std::nothrow) Run[more]);
        if (!fresh)
            return false;
        std::copy_n(runs_.get(), size_, fresh.get());
        runs_ = std::move(fresh);
        capacity_ = more;
        return true;
    }
    std::unique_ptr<Run[]> runs_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A bit for each pixel: set once the pixel belongs to the fill.
class Claims {
  public:
    explicit Claims(std::size_t count)
        : words_(new (std::nothrow) std::uint32_t[count / 32 + 1]()) {}
    bool Usable() const { return words_ != nullptr; }
    bool Has(std::size_t i) const { return (words_[i / 32] >> (i % 32)) & 1u; }
    void Claim(std::size_t i) { words_[i / 32] |= 1u << (i % 32); }

  private:
    std::unique_ptr<std::uint32_t[]> words_;
};

} // namespace

std::optional<FillBox> ScanlineFill(std::span<std::uint32_t> pixels, std::int32_t width,
                                    std::int32_t height, std::int32_t x, std::int32_t y,
                                    std::uint32_t border, std::uint32_t fill) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return std::nullopt;
    const auto stride = static_cast<std::size_t>(width);
    const auto at = [stride](std::int32_t px, std::int32_t py) {
        return static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px);
    };
    // By the low 24 bits: a picture's pixels carry their transparency above them.
    const auto isBorder = [&](std::size_t i) { return (pixels[i] & 0x00FFFFFF) == border; };
    if (isBorder(at(x, y)))
        return std::nullopt;
    Claims claims(pixels.size());
    RunStack pending;
    if (!claims.Usable())
        return std::nullopt;
    const auto open = [&](std::size_t i) { return !claims.Has(i) && !isBorder(i); };
    claims.Claim(at(x, y));
    if (!pending.Push({x, x + 1, y}))
        return std::nullopt;
    FillBox box{x, y, x + 1, y + 1};
    while (!pending.Empty()) {
        Run run = pending.Pop();
        const std::size_t rowStart = at(0, run.Y);
        while (run.Left > 0 && open(rowStart + static_cast<std::size_t>(run.Left - 1)))
            claims.Claim(rowStart + static_cast<std::size_t>(--run.Left));
        while (run.Right < width && open(rowStart + static_cast<std::size_t>(run.Right)))
            claims.Claim(rowStart + static_cast<std::size_t>(run.Right++));
        box = {std::min(box.Left, run.Left), std::min(box.Top, run.Y),
               std::max(box.Right, run.Right), std::max(box.Bottom, run.Y + 1)};
        // Every pixel claimed here or when the run was pushed has its rows
        // above and below looked at now, once.
        for (const std::int32_t next : {run.Y - 1, run.Y + 1}) {
            if (next < 0 || next >= height)
                continue;
            const std::size_t nextStart = at(0, next);
            for (std::int32_t i = run.Left; i < run.Right;) {
                if (!open(nextStart + static_cast<std::size_t>(i))) {
                    ++i;
                    continue;
                }
                const std::int32_t left = i;
                while (i < run.Right && open(nextStart + static_cast<std::size_t>(i)))
                    claims.Claim(nextStart + static_cast<std::size_t>(i++));
                if (!pending.Push({left, i, next}))
                    return std::nullopt;
            }
        }
    }
    for (std::int32_t row = box.Top; row < box.Bottom; ++row) {
        for (std::int32_t column = box.Left; column < box.Right; ++column) {
            if (claims.Has(at(column, row)))
                pixels[at(column, row)] = fill;
        }
    }
    return box;
}

} // namespace graph::detail

using namespace graph::detail;

// Only a solid brush fills: the hollow one is the platform's null brush, with
// which FloodFill changes no pixel, so the area is not even looked for.
void FillArea(std::int32_t x, std::int32_t y, GraphColor border) {
    WithBuffer([&](HDC buffer) {
        LOGBRUSH brush{};
        GetObjectA(GetCurrentObject(buffer, OBJ_BRUSH), sizeof(brush), &brush);
        const SIZE size = BufferSize(buffer);
        if (brush.lbStyle != BS_SOLID || x < 0 || y < 0 || x >= size.cx || y >= size.cy)
            return;
        // Both colours as the buffer holds them: what a pixel written with
        // either reads back as. The brush's own colour may name a palette entry.
        const COLORREF edge = GetNearestColor(buffer, border & 0x00FFFFFF);
        const COLORREF paint = GetNearestColor(buffer, brush.lbColor);
        if (edge == CLR_INVALID || paint == CLR_INVALID)
            return;
        const auto width = static_cast<std::size_t>(size.cx);
        const std::size_t count = width * static_cast<std::size_t>(size.cy);
        const std::unique_ptr<GraphColor[]> pixels(new (std::nothrow) GraphColor[count]);
        if (!pixels ||
            !ReadBufferBlock(buffer, BlockClip{0, 0, size.cx, size.cy, 0}, pixels.get(), width))
            return;
        const std::optional<FillBox> changed = ScanlineFill(
            std::span<std::uint32_t>(pixels.get(), count), size.cx, size.cy, x, y, edge, paint);
        if (!changed)
            return;
        const BlockClip box{changed->Left, changed->Top, changed->Right - changed->Left,
                            changed->Bottom - changed->Top,
                            static_cast<std::size_t>(changed->Top) * width +
                                static_cast<std::size_t>(changed->Left)};
        WriteBufferBlock(buffer, box, pixels.get(), width);
    });
}
