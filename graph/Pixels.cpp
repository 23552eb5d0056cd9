// Pixels: single pixels read back, and pixel blocks moved straight into and
// out of the target's memory: the canvas's DIB section, or the picture's while
// one is the target.
//
// Blocks are converted between the library's 0x00BBGGRR and the DIB's
// 0x00RRGGBB as they move. A DIB with bit-field masks in the library's order
// would need no conversion, but Wine converts such DIBs one pixel at a time,
// 10 to 20 times slower, on every present. The canvas holds 0 in the high
// byte, as GDI writes it; a picture keeps its transparency there, which
// GetPixel and the swap to colours clear.
#include "Pixels.h"

#include "BackBuffer.h"
#include "ConsoleHook.h"

#include <algorithm>
#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif

namespace graph::detail {

TPixelState PixelState;

namespace {

// The target's memory: its pixels, rows Stride apart, and the swap that
// moves them between colours and the memory's order.
struct TargetMemory {
    std::uint32_t* Bits;
    std::size_t Stride;
    SwapFunction Swap;
    std::uint32_t* At(std::int32_t x, std::int32_t y) const {
        return Bits + static_cast<std::size_t>(y) * Stride + static_cast<std::size_t>(x);
    }
};

TargetMemory Memory(HDC buffer) {
    if (const TargetPicture* picture = PictureTarget(buffer))
        return {FlushedPixels(*picture), static_cast<std::size_t>(picture->Width),
                static_cast<SwapFunction>(SwapKeepingTransparency)};
    return {HeldCanvasPixels(), static_cast<std::size_t>(HeldCanvasSize().cx), SwapRedBlue};
}

// Moves a clip's rows between the target's memory and a block stride pixels a
// row, swapping with swap; one call when both are whole rows of the same width.
void SwapRows(SwapFunction swap, const std::uint32_t* from, std::size_t fromStride,
              std::uint32_t* to, std::size_t toStride, std::size_t width, std::size_t rows) {
    if (fromStride == width && toStride == width) {
        swap(from, to, width * rows);
        return;
    }
    for (std::size_t row = 0; row < rows; ++row)
        swap(from + row * fromStride, to + row * toStride, width);
}

void SwapKeepingPlain(const std::uint32_t* from, std::uint32_t* to, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        to[i] = SwapKeepingTransparency(from[i]);
}

#if defined(__i386__) || defined(__x86_64__)
// Both swaps, four pixels at a time: red and blue change places; the high
// byte is kept (Keep) or cleared. Tail does what is left over.
template <bool Keep, SwapFunction Tail>
__attribute__((target("ssse3"))) void SwapSsse3(const std::uint32_t* from, std::uint32_t* to,
                                                std::size_t count) {
    // Each pixel's high byte from itself, or zero.
    constexpr char high[4] = {Keep ? 3 : -1, Keep ? 7 : -1, Keep ? 11 : -1, Keep ? 15 : -1};
    const __m128i order =
        _mm_setr_epi8(2, 1, 0, high[0], 6, 5, 4, high[1], 10, 9, 8, high[2], 14, 13, 12, high[3]);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_shuffle_epi8(p, order));
    }
    Tail(from + i, to + i, count - i);
}

template <bool Keep, SwapFunction Tail>
__attribute__((target("sse2"))) void SwapSse2(const std::uint32_t* from, std::uint32_t* to,
                                              std::size_t count) {
    const __m128i kept = _mm_set1_epi32(static_cast<int>(Keep ? 0xFF00FF00u : 0x0000FF00u));
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i rb = _mm_and_si128(p, redBlue);
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_or_si128(swapped, _mm_and_si128(p, kept)));
    }
    Tail(from + i, to + i, count - i);
}
#endif

// Fills the pixels of a block that the clip leaves out (all of them without a clip).
void FillOutside(GraphColor* pixels, std::size_t width, std::size_t rows,
                 const std::optional<BlockClip>& clip) {
    if (!clip) {
        std::fill_n(pixels, width * rows, GraphNoColor);
        return;
    }
    const std::size_t top = clip->First / width;
    const std::size_t left = clip->First % width;
    const auto height = static_cast<std::size_t>(clip->Height);
    const auto inside = static_cast<std::size_t>(clip->Width);
    std::fill_n(pixels, top * width, GraphNoColor);
    for (std::size_t row = top; row < top + height; ++row) {
        GraphColor* line = pixels + row * width;
        std::fill_n(line, left, GraphNoColor);
        std::fill(line + left + inside, line + width, GraphNoColor);
    }
    std::fill(pixels + (top + height) * width, pixels + rows * width, GraphNoColor);
}

} // namespace

std::int32_t BandRows(std::int32_t width, std::int32_t height) {
    const std::size_t rows = std::max<std::size_t>(BandPixels / static_cast<std::size_t>(width), 1);
    return static_cast<std::int32_t>(std::min<std::size_t>(rows, static_cast<std::size_t>(height)));
}

std::optional<BlockClip> ClipBlock(std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::size_t count, std::int32_t bufferWidth,
                                   std::int32_t bufferHeight) {
    if (width <= 0 || bufferWidth <= 0 || bufferHeight <= 0)
        return std::nullopt;
    // More rows than 2^33 can never reach a 32-bit buffer from a 32-bit y.
    const std::uint64_t allRows = static_cast<std::uint64_t>(count) / static_cast<unsigned>(width);
    const auto rows = static_cast<std::int64_t>(std::min<std::uint64_t>(allRows, 1ull << 33));
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, bufferWidth);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + rows, bufferHeight);
    if (left >= right || top >= bottom)
        return std::nullopt;
    // top - y < rows, so this index lies inside the block's count pixels.
    const std::uint64_t first = static_cast<std::uint64_t>(top - y) * static_cast<unsigned>(width) +
                                static_cast<std::uint64_t>(left - x);
    return BlockClip{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                     static_cast<std::int32_t>(right - left),
                     static_cast<std::int32_t>(bottom - top), static_cast<std::size_t>(first)};
}

void SwapRedBlueScalar(const std::uint32_t* from, std::uint32_t* to, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        to[i] = __builtin_bswap32(from[i]) >> 8;
}

SwapFunctionList SwapFunctions() {
    SwapFunctionList available{{SwapRedBlueScalar}, 1};
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2"))
        available.Functions[available.Count++] = SwapSse2<false, SwapRedBlueScalar>;
    if (__builtin_cpu_supports("ssse3"))
        available.Functions[available.Count++] = SwapSsse3<false, SwapRedBlueScalar>;
#endif
    return available;
}

SwapFunctionList SwapKeepingFunctions() {
    SwapFunctionList available{{SwapKeepingPlain}, 1};
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2"))
        available.Functions[available.Count++] = SwapSse2<true, SwapKeepingPlain>;
    if (__builtin_cpu_supports("ssse3"))
        available.Functions[available.Count++] = SwapSsse3<true, SwapKeepingPlain>;
#endif
    return available;
}

void SwapKeepingTransparency(const std::uint32_t* from, std::uint32_t* to, std::size_t count) {
    // Chosen on first use, as SwapRedBlue's.
    if (!PixelState.SwapKeeping) {
        const SwapFunctionList available = SwapKeepingFunctions();
        PixelState.SwapKeeping = available.Functions[available.Count - 1];
    }
    PixelState.SwapKeeping(from, to, count);
}

void SwapRedBlue(const std::uint32_t* from, std::uint32_t* to, std::size_t count) {
    // Chosen on first use, not by a static initialiser: a program's static
    // constructors may draw before this source's statics are made. The list
    // ends with the fastest.
    if (!PixelState.Swap) {
        const SwapFunctionList available = SwapFunctions();
        PixelState.Swap = available.Functions[available.Count - 1];
    }
    PixelState.Swap(from, to, count);
}

SIZE BufferSize(HDC buffer) {
    if (const TargetPicture* picture = PictureTarget(buffer))
        return SIZE{picture->Width, picture->Height};
    return HeldCanvasSize();
}

std::uint32_t* TargetDib(HDC buffer, const BlockClip& clip, std::size_t& stride) {
    const TargetMemory memory = Memory(buffer);
    stride = memory.Stride;
    return memory.Bits ? memory.At(clip.Left, clip.Top) : nullptr;
}

bool ReadBufferBlock(HDC buffer, const BlockClip& clip, GraphColor* pixels, std::size_t stride) {
    const TargetMemory memory = Memory(buffer);
    if (!memory.Bits)
        return false;
    SwapRows(memory.Swap, memory.At(clip.Left, clip.Top), memory.Stride, pixels + clip.First,
             stride, static_cast<std::size_t>(clip.Width), static_cast<std::size_t>(clip.Height));
    return true;
}

} // namespace graph::detail

using namespace graph::detail;

GraphColor ReadPixel(std::int32_t x, std::int32_t y) {
    SettleConsole();
    GraphColor colour = GraphNoColor;
    WithBuffer([&](HDC buffer) {
        const SIZE size = BufferSize(buffer);
        if (x < 0 || y < 0 || x >= size.cx || y >= size.cy)
            return;
        if (const TargetPicture* picture = PictureTarget(buffer)) {
            colour = SwapKeepingTransparency(*FlushedPixels(*picture, x, y));
            return;
        }
        colour = GetPixel(buffer, x, y);
    });
    return colour;
}

void DrawPixels(std::int32_t x, std::int32_t y, std::int32_t width,
                std::span<const GraphColor> pixels) {
    if (width <= 0 || pixels.empty())
        return;
    WithBuffer([&](HDC buffer) {
        const SIZE size = BufferSize(buffer);
        if (const std::optional<BlockClip> clip =
                ClipBlock(x, y, width, pixels.size(), size.cx, size.cy))
            WriteBufferBlock(buffer, *clip, pixels.data(), static_cast<std::size_t>(width));
    });
}

void ReadPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::span<GraphColor> pixels) {
    SettleConsole();
    if (width <= 0 || pixels.empty())
        return;
    const auto stride = static_cast<std::size_t>(width);
    const std::size_t rows = pixels.size() / stride;
    std::optional<BlockClip> read;
    WithBuffer([&](HDC buffer) {
        const SIZE size = BufferSize(buffer);
        const std::optional<BlockClip> clip =
            ClipBlock(x, y, width, pixels.size(), size.cx, size.cy);
        if (clip && ReadBufferBlock(buffer, *clip, pixels.data(), stride))
            read = clip;
    });
    FillOutside(pixels.data(), stride, rows, read);
}

void ClearGraph(GraphColor color) {
    SettleConsoleAndHome();
    WithBuffer([color](HDC buffer) {
        const SIZE size = BufferSize(buffer);
        if (const TargetPicture* picture = PictureTarget(buffer)) {
            // As given, high byte included: a brush would write it opaque.
            const std::uint32_t pixel = SwapKeepingTransparency(color);
            std::fill_n(FlushedPixels(*picture),
                        static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy),
                        pixel);
            return;
        }
        const HBRUSH brush = CreateSolidBrush(color);
        if (!brush)
            return;
        // FillRect takes the brush as an argument: the selected one stays.
        const RECT all{0, 0, size.cx, size.cy};
        FillRect(buffer, &all, brush);
        DeleteObject(brush);
    });
}

namespace graph::detail {

void WriteBufferBlock(HDC buffer, const BlockClip& clip, const GraphColor* pixels,
                      std::size_t stride) {
    const TargetMemory memory = Memory(buffer);
    if (!memory.Bits)
        return;
    SwapRows(memory.Swap, pixels + clip.First, stride, memory.At(clip.Left, clip.Top),
             memory.Stride, static_cast<std::size_t>(clip.Width),
             static_cast<std::size_t>(clip.Height));
}

} // namespace graph::detail
