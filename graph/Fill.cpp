// FillArea: the platform's FloodFill recurses once for each run of pixels it
// fills, so a long winding area overflows the program's stack. The fill here
// keeps its pending runs in memory of its own instead, and looks at the
// buffer's pixels through two bits each: border, and claimed by the fill. The
// buffer moves through the block path in bands, once to find the border and
// once to paint the rectangle that changed, so that the fill of the largest
// canvas needs its two masks, a bounded stack and one band, all freed when
// it ends.
#include "Fill.h"

#include "GraphState.h"
#include "Pixels.h"

#include <algorithm>
#include <new>
#include <utility>

namespace graph::detail {

namespace {

// A run of pixels [Left, Right) in row Y, already claimed for the fill.
struct Run {
    std::int32_t Left;
    std::int32_t Right;
    std::int32_t Y;
};

// Pending runs, in memory of a fixed size taken once.
class RunStack {
  public:
    explicit RunStack(std::size_t capacity)
        : runs_(new (std::nothrow) Run[capacity]), capacity_(runs_ ? capacity : 0) {}
    bool Usable() const { return runs_ != nullptr; }
    // False, and the run left out, when the stack is full.
    bool Push(Run run) {
        if (size_ == capacity_)
            return false;
        runs_[size_++] = run;
        return true;
    }
    bool Empty() const { return size_ == 0; }
    Run Pop() { return runs_[--size_]; }

  private:
    std::unique_ptr<Run[]> runs_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// One fill's claiming: every claimed pixel has its neighbours looked at once,
// when its run is taken from the stack; a run the full stack left out waits
// until Resume finds it again in the claims.
class Claiming {
  public:
    Claiming(const PixelBits& border, PixelBits& claims, std::int32_t width, std::int32_t height,
             RunStack& pending)
        : border_(border), claims_(claims), width_(width), height_(height), pending_(pending) {}

    void Seed(std::int32_t x, std::int32_t y) {
        claims_.Set(At(x, y));
        box_ = {x, y, x + 1, y + 1};
        Pend({x, x + 1, y});
    }
    // Spreads from every pending run; true if a run was left out on the way.
    bool Drain() {
        while (!pending_.Empty())
            Spread(pending_.Pop());
        return std::exchange(leftOut_, false);
    }
    // Pends each run of claimed pixels with an open neighbour; false if none has one.
    bool Resume() {
        bool found = false;
        for (std::int32_t y = box_.Top; y < box_.Bottom; ++y) {
            for (std::int32_t left = box_.Left; left < box_.Right;) {
                if (!claims_.Has(At(left, y))) {
                    ++left;
                    continue;
                }
                std::int32_t right = left;
                while (right < box_.Right && claims_.Has(At(right, y)))
                    ++right;
                if (HasOpenNeighbour({left, right, y})) {
                    Pend({left, right, y});
                    found = true;
                }
                left = right;
            }
        }
        return found;
    }
    FillBox Box() const { return box_; }

  private:
    std::size_t At(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    bool Open(std::int32_t x, std::int32_t y) const {
        const std::size_t i = At(x, y);
        return !claims_.Has(i) && !border_.Has(i);
    }
    bool HasOpenNeighbour(const Run& run) const {
        if ((run.Left > 0 && Open(run.Left - 1, run.Y)) ||
            (run.Right < width_ && Open(run.Right, run.Y)))
            return true;
        for (const std::int32_t next : {run.Y - 1, run.Y + 1}) {
            if (next < 0 || next >= height_)
                continue;
            for (std::int32_t i = run.Left; i < run.Right; ++i) {
                if (Open(i, next))
                    return true;
            }
        }
        return false;
    }
    void Pend(const Run& run) {
        box_ = {std::min(box_.Left, run.Left), std::min(box_.Top, run.Y),
                std::max(box_.Right, run.Right), std::max(box_.Bottom, run.Y + 1)};
        if (!pending_.Push(run))
            leftOut_ = true;
    }
    void Spread(Run run) {
        while (run.Left > 0 && Open(run.Left - 1, run.Y))
            claims_.Set(At(--run.Left, run.Y));
        while (run.Right < width_ && Open(run.Right, run.Y))
            claims_.Set(At(run.Right++, run.Y));
        box_ = {std::min(box_.Left, run.Left), box_.Top, std::max(box_.Right, run.Right),
                box_.Bottom};
        for (const std::int32_t next : {run.Y - 1, run.Y + 1}) {
            if (next < 0 || next >= height_)
                continue;
            for (std::int32_t i = run.Left; i < run.Right;) {
                if (!Open(i, next)) {
                    ++i;
                    continue;
                }
                const std::int32_t left = i;
                while (i < run.Right && Open(i, next))
                    claims_.Set(At(i++, next));
                Pend({left, i, next});
            }
        }
    }

    const PixelBits& border_;
    PixelBits& claims_;
    std::int32_t width_;
    std::int32_t height_;
    RunStack& pending_;
    FillBox box_{};
    bool leftOut_ = false;
};

} // namespace

PixelBits::PixelBits(std::size_t count)
    : words_(new (std::nothrow) std::uint32_t[count / 32 + 1]()) {}

std::size_t FillStackRuns(std::int32_t width, std::int32_t height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return std::clamp<std::size_t>(count / 16, 1024, std::size_t{1} << 18);
}

std::optional<FillBox> ClaimArea(const PixelBits& border, PixelBits& claims, std::int32_t width,
                                 std::int32_t height, std::int32_t x, std::int32_t y,
                                 std::size_t stackRuns) {
    if (x < 0 || y < 0 || x >= width || y >= height ||
        border.Has(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)))
        return std::nullopt;
    RunStack pending(stackRuns);
    if (!pending.Usable())
        return std::nullopt;
    Claiming claiming(border, claims, width, height, pending);
    claiming.Seed(x, y);
    while (claiming.Drain() && claiming.Resume()) {
    }
    return claiming.Box();
}

std::optional<FillBox> ScanlineFill(std::span<std::uint32_t> pixels, std::int32_t width,
                                    std::int32_t height, std::int32_t x, std::int32_t y,
                                    std::uint32_t border, std::uint32_t fill,
                                    std::size_t stackRuns) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return std::nullopt;
    PixelBits edges(pixels.size());
    PixelBits claims(pixels.size());
    if (!edges.Usable() || !claims.Usable())
        return std::nullopt;
    // By the low 24 bits: a picture's pixels carry their transparency above them.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if ((pixels[i] & 0x00FFFFFF) == border)
            edges.Set(i);
    }
    const std::optional<FillBox> box = ClaimArea(edges, claims, width, height, x, y, stackRuns);
    if (!box)
        return std::nullopt;
    const auto stride = static_cast<std::size_t>(width);
    for (std::int32_t row = box->Top; row < box->Bottom; ++row) {
        for (std::int32_t column = box->Left; column < box->Right; ++column) {
            const std::size_t i =
                static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column);
            if (claims.Has(i))
                pixels[i] = fill;
        }
    }
    return box;
}

namespace {

// One band's pixels, as many as the block path moves at once.
struct Band {
    explicit Band(std::int32_t width)
        : Rows(BandRows(width, INT32_MAX)),
          Pixels(new (std::nothrow)
                     GraphColor[static_cast<std::size_t>(width) * static_cast<std::size_t>(Rows)]) {
    }
    std::int32_t Rows;
    std::unique_ptr<GraphColor[]> Pixels;
};

// Sets the border bit of every pixel of the buffer that holds the colour edge;
// false if the buffer could not be read.
bool FindBorder(HDC buffer, SIZE size, COLORREF edge, PixelBits& border) {
    Band band(size.cx);
    if (!band.Pixels)
        return false;
    const auto width = static_cast<std::size_t>(size.cx);
    for (std::int32_t top = 0; top < size.cy; top += band.Rows) {
        const std::int32_t rows = std::min<std::int32_t>(band.Rows, size.cy - top);
        if (!ReadBufferBlock(buffer, BlockClip{0, top, size.cx, rows, 0}, band.Pixels.get(), width))
            return false;
        const std::size_t first = static_cast<std::size_t>(top) * width;
        for (std::size_t i = 0; i < width * static_cast<std::size_t>(rows); ++i) {
            if ((band.Pixels[i] & 0x00FFFFFF) == edge)
                border.Set(first + i);
        }
    }
    return true;
}

// Gives the claimed pixels of the box the colour paint, band by band.
void PaintClaims(HDC buffer, std::int32_t width, const FillBox& box, const PixelBits& claims,
                 COLORREF paint) {
    const std::int32_t boxWidth = box.Right - box.Left;
    Band band(boxWidth);
    if (!band.Pixels)
        return;
    const auto stride = static_cast<std::size_t>(boxWidth);
    for (std::int32_t top = box.Top; top < box.Bottom; top += band.Rows) {
        const BlockClip clip{box.Left, top, boxWidth, std::min(band.Rows, box.Bottom - top), 0};
        if (!ReadBufferBlock(buffer, clip, band.Pixels.get(), stride))
            return;
        for (std::int32_t row = 0; row < clip.Height; ++row) {
            const std::size_t first =
                static_cast<std::size_t>(top + row) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(box.Left);
            for (std::size_t i = 0; i < stride; ++i) {
                if (claims.Has(first + i))
                    band.Pixels[static_cast<std::size_t>(row) * stride + i] = paint;
            }
        }
        WriteBufferBlock(buffer, clip, band.Pixels.get(), stride);
    }
}

} // namespace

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
        const std::size_t count =
            static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy);
        PixelBits edges(count);
        PixelBits claims(count);
        if (!edges.Usable() || !claims.Usable() || !FindBorder(buffer, size, edge, edges))
            return;
        if (const std::optional<FillBox> changed =
                ClaimArea(edges, claims, size.cx, size.cy, x, y, FillStackRuns(size.cx, size.cy)))
            PaintClaims(buffer, size.cx, *changed, claims, paint);
    });
}
