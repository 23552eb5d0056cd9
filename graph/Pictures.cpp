// Pictures on the buffer: grabbing a rectangle, drawing one with its
// transparency, and colour keys. Pixels move through the block path of
// Pixels.cpp; blending is the library's own, since AlphaBlend lives in
// msimg32.dll and GdiAlphaBlend wants premultiplied colours and rounds
// otherwise. A drawn row is converted, or blended, straight into the target's
// memory, in the DIB's order, as DrawPixels' own conversion.
// Onto a picture that is the target, rows whose pixels are not all opaque are
// composed "over" instead, keeping the transparency that is left.
#include "Pictures.h"

#include "ConsoleHook.h"
#include "Failure.h"
#include "GraphState.h"
#include "PictureDecoder.h"
#include "Pixels.h"

#include <algorithm>
#include <new>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif

namespace graph::detail {
namespace {

// Swaps red and blue, clearing the high byte: colours to DIB pixels and back.
constexpr std::uint32_t SwapToDib(std::uint32_t pixel) {
    return __builtin_bswap32(pixel) >> 8;
}

// A picture pixel blended over a DIB pixel, in the DIB's order.
std::uint32_t BlendToDib(GraphColor source, std::uint32_t under) {
    return SwapToDib(BlendPixel(source, SwapToDib(under)));
}

// Picture pixels over a row of the target picture's pixels, which may be transparent.
void OverRow(const GraphColor* source, const std::uint32_t* under, std::uint32_t* out,
             std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = SwapKeepingTransparency(OverPixel(source[i], SwapKeepingTransparency(under[i])));
}

std::size_t CopyRowPlain(const GraphColor* source, std::uint32_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (source[i] >> 24)
            return i;
        out[i] = SwapToDib(source[i]);
    }
    return count;
}

void BlendRowPlain(const GraphColor* source, const std::uint32_t* under, std::uint32_t* out,
                   std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = BlendToDib(source[i], under[i]);
}

#if defined(__i386__) || defined(__x86_64__)
// The vector ways look at each group of pixels before they store it: at the
// first group with any transparency, the plain way goes on from its start
// and stops at the pixel itself, so nothing past it is written.
__attribute__((target("sse2"))) std::size_t CopyRowSse2(const GraphColor* source,
                                                        std::uint32_t* out, std::size_t count) {
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(p, 24), zero)) != 0xFFFF)
            break;
        const __m128i rb = _mm_and_si128(p, redBlue);
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(swapped, _mm_and_si128(p, green)));
    }
    return i + CopyRowPlain(source + i, out + i, count - i);
}

__attribute__((target("ssse3"))) std::size_t CopyRowSsse3(const GraphColor* source,
                                                          std::uint32_t* out, std::size_t count) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(p, 24), zero)) != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(p, order));
    }
    return i + CopyRowPlain(source + i, out + i, count - i);
}

__attribute__((target("avx2"))) std::size_t CopyRowAvx2(const GraphColor* source,
                                                        std::uint32_t* out, std::size_t count) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1,
                                           2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    const __m256i transparency = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        if (!_mm256_testz_si256(p, transparency))
            break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(p, order));
    }
    return i + CopyRowSsse3(source + i, out + i, count - i);
}

// Two pixels of 16-bit channels: v = s * (255 - t) + d * t stays below 2^16,
// and ((v + 128) * 257) >> 16 equals (v + 127) / 255 for every such v. The
// source's red and blue lanes change places first, to meet the DIB's under.
__attribute__((target("sse2"), always_inline)) inline __m128i BlendHalf(__m128i picture,
                                                                        __m128i under) {
    constexpr int swapRedBlue = _MM_SHUFFLE(3, 0, 1, 2);
    const __m128i source =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(picture, swapRedBlue), swapRedBlue);
    const __m128i t = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    const __m128i opacity = _mm_sub_epi16(_mm_set1_epi16(255), t);
    const __m128i v =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(source, opacity), _mm_mullo_epi16(under, t)),
                      _mm_set1_epi16(128));
    return _mm_mulhi_epu16(v, _mm_set1_epi16(257));
}

__attribute__((target("sse2"))) void BlendRowSse2(const GraphColor* source,
                                                  const std::uint32_t* under, std::uint32_t* out,
                                                  std::size_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        const __m128i low = BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i high = BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_and_si128(_mm_packus_epi16(low, high), colour));
    }
    BlendRowPlain(source + i, under + i, out + i, count - i);
}
// Four pixels of 16-bit channels, with their weights spread already.
__attribute__((target("avx2"), always_inline)) inline __m256i
BlendEight(__m256i source, __m256i under, __m256i t, __m256i opacity) {
    const __m256i v = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(source, opacity), _mm256_mullo_epi16(under, t)),
        _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(v, _mm256_set1_epi16(257));
}

// Eight pixels at a time: the picture's red and blue bytes change places first,
// to meet the DIB's under, and each pixel's t and 255 - t are spread over its
// colour bytes with 0 in the high one, which makes the high byte of the result 0.
__attribute__((target("avx2"))) void BlendRowAvx2(const GraphColor* source,
                                                  const std::uint32_t* under, std::uint32_t* out,
                                                  std::size_t count) {
    const __m256i swapRedBlue =
        _mm256_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1, 2, 1, 0, -1, 6, 5,
                         4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    const __m256i spreadT =
        _mm256_setr_epi8(3, 3, 3, -1, 7, 7, 7, -1, 11, 11, 11, -1, 15, 15, 15, -1, 3, 3, 3, -1, 7,
                         7, 7, -1, 11, 11, 11, -1, 15, 15, 15, -1);
    const __m256i colourBytes = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
        const __m256i t = _mm256_shuffle_epi8(s, spreadT);
        const __m256i opacity = _mm256_xor_si256(t, colourBytes);
        const __m256i sw = _mm256_shuffle_epi8(s, swapRedBlue);
        // Unpacking and packing stay within each half of the register, so
        // the pixels keep their order.
        const __m256i low =
            BlendEight(_mm256_unpacklo_epi8(sw, zero), _mm256_unpacklo_epi8(d, zero),
                       _mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(opacity, zero));
        const __m256i high =
            BlendEight(_mm256_unpackhi_epi8(sw, zero), _mm256_unpackhi_epi8(d, zero),
                       _mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(opacity, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    BlendRowSse2(source + i, under + i, out + i, count - i);
}
#endif

// The row functions this processor runs best, chosen on first use: a
// program's static constructors may draw before this source's statics are made.
PictureRowFunctions Rows{};

void Draw(std::int32_t x, std::int32_t y, const GraphPicture& picture, std::int32_t sourceX,
          std::int32_t sourceY, std::int32_t width, std::int32_t height) {
    if (!WellFormed(picture) || picture.Pixels.empty())
        return;
    if (!Rows.Copy) {
        const PictureRowFunctionList available = PictureRowFunctionsAvailable();
        Rows = available.Functions[available.Count - 1];
    }
    WithBuffer([&](HDC buffer) {
        const SIZE size = BufferSize(buffer);
        const std::optional<PictureClip> clip = ClipPicture(
            x, y, picture.Width, picture.Height, sourceX, sourceY, width, height, size.cx, size.cy);
        if (!clip)
            return;
        const auto stride = static_cast<std::size_t>(picture.Width);
        const auto inside = static_cast<std::size_t>(clip->Width);
        const auto rows = static_cast<std::size_t>(clip->Height);
        const GraphColor* first = picture.Pixels.data() +
                                  static_cast<std::size_t>(clip->SourceTop) * stride +
                                  static_cast<std::size_t>(clip->SourceLeft);
        const BlockClip block{clip->Left, clip->Top, clip->Width, clip->Height, 0};
        std::size_t targetStride = 0;
        std::uint32_t* target = TargetDib(buffer, block, targetStride);
        if (!target)
            return;
        // Row by row in the target's own memory, in one pass: the opaque
        // pixels at the start of a row are converted in, and from the first
        // one with any transparency on the rest is blended over what the row
        // holds, in place.
        const bool onPicture = PictureTarget(buffer) != nullptr;
        for (std::size_t row = 0; row < rows; ++row) {
            const std::size_t copied =
                Rows.Copy(first + row * stride, target + row * targetStride, inside);
            if (copied == inside)
                continue;
            const GraphColor* from = first + row * stride + copied;
            std::uint32_t* to = target + row * targetStride + copied;
            const std::size_t left = inside - copied;
            const auto blend = onPicture && !AllOpaque(to, left) ? OverRow : Rows.Blend;
            blend(from, to, to, left);
        }
    });
}

} // namespace

std::optional<PictureClip> ClipPicture(std::int32_t x, std::int32_t y, std::int32_t pictureWidth,
                                       std::int32_t pictureHeight, std::int32_t sourceX,
                                       std::int32_t sourceY, std::int32_t width,
                                       std::int32_t height, std::int32_t bufferWidth,
                                       std::int32_t bufferHeight) {
    if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0 || bufferWidth <= 0 ||
        bufferHeight <= 0)
        return std::nullopt;
    // The offsets i and j that every limit allows, in 64 bits: no sum of two
    // 32-bit values can overflow there.
    const std::int64_t firstI =
        std::max<std::int64_t>({0, -std::int64_t{sourceX}, -std::int64_t{x}});
    const std::int64_t endI = std::min<std::int64_t>(
        {width, std::int64_t{pictureWidth} - sourceX, std::int64_t{bufferWidth} - x});
    const std::int64_t firstJ =
        std::max<std::int64_t>({0, -std::int64_t{sourceY}, -std::int64_t{y}});
    const std::int64_t endJ = std::min<std::int64_t>(
        {height, std::int64_t{pictureHeight} - sourceY, std::int64_t{bufferHeight} - y});
    if (firstI >= endI || firstJ >= endJ)
        return std::nullopt;
    return PictureClip{
        static_cast<std::int32_t>(x + firstI),       static_cast<std::int32_t>(y + firstJ),
        static_cast<std::int32_t>(sourceX + firstI), static_cast<std::int32_t>(sourceY + firstJ),
        static_cast<std::int32_t>(endI - firstI),    static_cast<std::int32_t>(endJ - firstJ)};
}

PictureRowFunctionList PictureRowFunctionsAvailable() {
    PictureRowFunctionList available{{{CopyRowPlain, BlendRowPlain}}, 1};
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2"))
        available.Functions[available.Count++] = {CopyRowSse2, BlendRowSse2};
    if (__builtin_cpu_supports("ssse3"))
        available.Functions[available.Count++] = {CopyRowSsse3, BlendRowSse2};
    if (__builtin_cpu_supports("avx2"))
        available.Functions[available.Count++] = {CopyRowAvx2, BlendRowAvx2};
#endif
    return available;
}

namespace {

bool AllOpaquePlain(const GraphColor* pixels, std::size_t count) {
    GraphColor any = 0;
    for (std::size_t i = 0; i < count; ++i)
        any |= pixels[i];
    return (any >> 24) == 0;
}

#if defined(__i386__) || defined(__x86_64__)
__attribute__((target("sse2"))) bool AllOpaqueSse2(const GraphColor* pixels, std::size_t count) {
    __m128i any = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)));
    const __m128i transparency = _mm_srli_epi32(any, 24);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(transparency, _mm_setzero_si128())) == 0xFFFF &&
           AllOpaquePlain(pixels + i, count - i);
}
#endif

using OpaqueFunction = bool (*)(const GraphColor*, std::size_t);
// Chosen on first use, as the row functions.
OpaqueFunction OpaqueTest = nullptr;

} // namespace

bool AllOpaque(const GraphColor* pixels, std::size_t count) {
    if (!OpaqueTest) {
        OpaqueTest = AllOpaquePlain;
#if defined(__i386__) || defined(__x86_64__)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("sse2"))
            OpaqueTest = AllOpaqueSse2;
#endif
    }
    return OpaqueTest(pixels, count);
}

GraphPicture GrabBuffer() {
    GraphPicture picture;
    bool read = false;
    WithCanvas([&](HDC buffer) {
        const SIZE size = BufferSize(buffer);
        if (size.cx <= 0 || size.cy <= 0 || !PictureSizeAllowed(size.cx, size.cy))
            return;
        picture.Pixels.resize(static_cast<std::size_t>(size.cx) *
                              static_cast<std::size_t>(size.cy));
        const auto stride = static_cast<std::size_t>(size.cx);
        read = ReadBufferBlock(buffer, {0, 0, size.cx, size.cy, 0}, picture.Pixels.data(), stride);
        picture.Width = size.cx;
        picture.Height = size.cy;
    });
    return read ? picture : GraphPicture{};
}

} // namespace graph::detail

GraphPicture GrabPicture(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    using namespace graph::detail;
    const FailureScope scope("GrabPicture");
    SettleConsole();
    if (width <= 0 || height <= 0 || !PictureSizeAllowed(width, height))
        return Fail<GraphPicture>({Decimal(width), " x ", Decimal(height), NoPictureSize});
    GraphPicture picture;
    try {
        picture.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              GraphNoColor);
    } catch (const std::bad_alloc&) {
        return Fail<GraphPicture>("not enough memory");
    }
    bool read = false;
    WithBuffer([&](HDC buffer) {
        const SIZE size = BufferSize(buffer);
        const std::optional<BlockClip> clip =
            ClipBlock(x, y, width, picture.Pixels.size(), size.cx, size.cy);
        read = !clip || ReadBufferBlock(buffer, *clip, picture.Pixels.data(),
                                        static_cast<std::size_t>(width));
    });
    if (!read)
        return Fail<GraphPicture>(
            "the canvas cannot be read: the window is gone or was never made");
    picture.Width = width;
    picture.Height = height;
    return picture;
}

void DrawPicture(std::int32_t x, std::int32_t y, const GraphPicture& picture) {
    graph::detail::Draw(x, y, picture, 0, 0, picture.Width, picture.Height);
}

void DrawPicture(std::int32_t x, std::int32_t y, const GraphPicture& picture, std::int32_t sourceX,
                 std::int32_t sourceY, std::int32_t width, std::int32_t height) {
    graph::detail::Draw(x, y, picture, sourceX, sourceY, width, height);
}

void MakeTransparent(GraphPicture& picture, GraphColor color) {
    if (!graph::detail::WellFormed(picture))
        return;
    const GraphColor key = color & 0x00FFFFFF;
    for (GraphColor& pixel : picture.Pixels) {
        if ((pixel & 0x00FFFFFF) == key)
            pixel |= 0xFF000000;
    }
}
