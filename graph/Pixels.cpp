// Pixels: single pixels read back, and pixel blocks moved through one DIB
// transfer instead of a call per pixel.
//
// Blocks are converted between the library's 0x00BBGGRR and the DIB's
// 0x00RRGGBB in a staging buffer kept from call to call: allocating a frame's
// worth of memory each time would cost about as much as the transfer itself.
// A DIB with bit-field masks in the library's order would need no conversion,
// but Wine converts such DIBs one pixel at a time, 10 to 20 times slower.
// Reads go through a DIB section of the library's own, copied into with
// BitBlt: GetDIBits must not be given a bitmap that is selected into a device
// context, as the buffer's always is, and the copy takes only the block's
// rectangle, not whole rows of the buffer. The staging buffer and the read
// section are only touched under the buffer lock and go with the buffer when
// the window ends.
#include "Pixels.h"

#include "BackBuffer.h"
#include "ConsoleHook.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif

namespace graph::detail {

TPixelState PixelState;

namespace {

// At least count pixels of staging under the buffer lock; null if that much
// memory cannot be had.
std::uint32_t* Staging(std::size_t count) {
    if (PixelState.Capacity < count) {
        if (count > SIZE_MAX / sizeof(std::uint32_t))
            return nullptr;
        auto* fresh = static_cast<std::uint32_t*>(std::malloc(count * sizeof(std::uint32_t)));
        if (!fresh)
            return nullptr;
        std::free(PixelState.Staging);
        PixelState.Staging = fresh;
        PixelState.Capacity = count;
    }
    return PixelState.Staging;
}

#if defined(__i386__) || defined(__x86_64__)
__attribute__((target("ssse3"))) void SwapRedBlueSsse3(const std::uint32_t* from, std::uint32_t* to,
                                                       std::size_t count) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_shuffle_epi8(p, order));
    }
    SwapRedBlueScalar(from + i, to + i, count - i);
}

__attribute__((target("sse2"))) void SwapRedBlueSse2(const std::uint32_t* from, std::uint32_t* to,
                                                     std::size_t count) {
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i rb = _mm_and_si128(p, redBlue);
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_or_si128(swapped, _mm_and_si128(p, green)));
    }
    SwapRedBlueScalar(from + i, to + i, count - i);
}
#endif

// A DIB section at least width x height under the buffer lock, selected into
// the read DC; null if it cannot be made. It only grows, up to the buffer's size.
std::uint32_t* ReadSection(HDC buffer, std::int32_t width, std::int32_t height) {
    if (PixelState.ReadBits && width <= PixelState.ReadWidth && height <= PixelState.ReadHeight)
        return PixelState.ReadBits;
    if (!PixelState.ReadDC)
        PixelState.ReadDC = CreateCompatibleDC(buffer);
    if (!PixelState.ReadDC)
        return nullptr;
    const std::int32_t sectionWidth = std::max(width, PixelState.ReadWidth);
    const std::int32_t sectionHeight = std::max(height, PixelState.ReadHeight);
    const BITMAPINFO info = DibInfo(sectionWidth, -sectionHeight);
    void* bits = nullptr;
    const HBITMAP section =
        CreateDIBSection(PixelState.ReadDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return nullptr;
    const HGDIOBJ previous = SelectObject(PixelState.ReadDC, section);
    // The first time that is the DC's own stock bitmap, which stays.
    if (PixelState.ReadSection)
        DeleteObject(previous);
    PixelState.ReadSection = section;
    PixelState.ReadBits = static_cast<std::uint32_t*>(bits);
    PixelState.ReadWidth = sectionWidth;
    PixelState.ReadHeight = sectionHeight;
    return PixelState.ReadBits;
}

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
        available.Functions[available.Count++] = SwapRedBlueSse2;
    if (__builtin_cpu_supports("ssse3"))
        available.Functions[available.Count++] = SwapRedBlueSsse3;
#endif
    return available;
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

void ReleasePixelStaging() {
    std::free(PixelState.Staging);
    PixelState.Staging = nullptr;
    PixelState.Capacity = 0;
    if (PixelState.ReadDC)
        DeleteDC(PixelState.ReadDC);
    if (PixelState.ReadSection)
        DeleteObject(PixelState.ReadSection);
    PixelState.ReadDC = nullptr;
    PixelState.ReadSection = nullptr;
    PixelState.ReadBits = nullptr;
    PixelState.ReadWidth = 0;
    PixelState.ReadHeight = 0;
}

SIZE BufferSize(HDC) {
    return HeldCanvasSize();
}

const std::uint32_t* ReadBufferDib(HDC buffer, const BlockClip& clip, std::size_t& stride) {
    std::uint32_t* section = ReadSection(buffer, clip.Width, clip.Height);
    if (!section || !BitBlt(PixelState.ReadDC, 0, 0, clip.Width, clip.Height, buffer, clip.Left,
                            clip.Top, SRCCOPY))
        return nullptr;
    // The section's memory is read directly: nothing of the copy may still be queued.
    GdiFlush();
    stride = static_cast<std::size_t>(PixelState.ReadWidth);
    return section;
}

bool ReadBufferBlock(HDC buffer, const BlockClip& clip, GraphColor* pixels, std::size_t stride) {
    std::size_t sectionWidth = 0;
    const std::uint32_t* section = ReadBufferDib(buffer, clip, sectionWidth);
    if (!section)
        return false;
    const auto width = static_cast<std::size_t>(clip.Width);
    const auto height = static_cast<std::size_t>(clip.Height);
    GraphColor* target = pixels + clip.First;
    if (width == stride && width == sectionWidth) {
        SwapRedBlue(section, target, width * height);
        return true;
    }
    for (std::size_t row = 0; row < height; ++row)
        SwapRedBlue(section + row * sectionWidth, target + row * stride, width);
    return true;
}

} // namespace graph::detail

using namespace graph::detail;

GraphColor ReadPixel(std::int32_t x, std::int32_t y) {
    SettleConsole();
    GraphColor colour = GraphNoColor;
    WithBuffer([&](HDC buffer) {
        const SIZE size = BufferSize(buffer);
        if (x >= 0 && y >= 0 && x < size.cx && y < size.cy)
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
    const auto inside = static_cast<std::size_t>(clip.Width);
    const auto rows = static_cast<std::size_t>(clip.Height);
    std::uint32_t* staging = Staging(inside * rows);
    if (!staging)
        return;
    const GraphColor* source = pixels + clip.First;
    if (stride == inside) {
        SwapRedBlue(source, staging, inside * rows);
    } else {
        for (std::size_t row = 0; row < rows; ++row)
            SwapRedBlue(source + row * stride, staging + row * inside, inside);
    }
    WriteBufferDib(buffer, clip, staging);
}

void WriteBufferDib(HDC buffer, const BlockClip& clip, const std::uint32_t* dib) {
    // Top-down, and all of its rows at once: no scan-line arithmetic.
    const BITMAPINFO info = DibInfo(clip.Width, -clip.Height);
    SetDIBitsToDevice(buffer, clip.Left, clip.Top, static_cast<DWORD>(clip.Width),
                      static_cast<DWORD>(clip.Height), 0, 0, 0, static_cast<UINT>(clip.Height), dib,
                      &info, DIB_RGB_COLORS);
}

} // namespace graph::detail
