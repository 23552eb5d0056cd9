// Pictures on the buffer: grabbing a rectangle, drawing one with its
// transparency, and colour keys. Pixels move through the block path of
// Pixels.cpp; blending is the library's own, since AlphaBlend lives in
// msimg32.dll and GdiAlphaBlend wants premultiplied colours and rounds
// otherwise.
#include "Pictures.h"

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

#if defined(__i386__) || defined(__x86_64__)
// Two pixels of 16-bit channels: (s * (255 - t) + d * t + 127) / 255, where
// (v + 128 + ((v + 128) >> 8)) >> 8 equals that division for every v up to
// 255 * 255, and no sum passes 16 bits.
__attribute__((target("sse2"))) __m128i BlendHalf(__m128i source, __m128i destination) {
    const __m128i t = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    const __m128i opacity = _mm_sub_epi16(_mm_set1_epi16(255), t);
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(source, opacity), _mm_mullo_epi16(destination, t));
    v = _mm_add_epi16(v, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}

__attribute__((target("sse2"))) void BlendRowSse2(const GraphColor* source, GraphColor* destination,
                                                  std::size_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
        const __m128i low = BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i high = BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                         _mm_and_si128(_mm_packus_epi16(low, high), colour));
    }
    BlendRowScalar(source + i, destination + i, count - i);
}
#endif

BlendFunction BestBlend() {
    const BlendFunctionList available = BlendFunctions();
    return available.Functions[available.Count - 1];
}

// The blend this processor runs best, chosen on first use: a program's static
// constructors may draw before this source's statics are made.
BlendFunction Blend = nullptr;

// Buffer colours under a blended picture, kept from call to call: a fresh
// frame's worth of memory each time would cost about as much as the blend.
std::vector<GraphColor>& Scratch() {
    static std::vector<GraphColor> scratch;
    return scratch;
}

void Draw(std::int32_t x, std::int32_t y, const GraphPicture& picture, std::int32_t sourceX,
          std::int32_t sourceY, std::int32_t width, std::int32_t height) {
    if (!WellFormed(picture) || picture.Pixels.empty())
        return;
    if (!Blend)
        Blend = BestBlend();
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
        bool opaque = true;
        for (std::size_t row = 0; row < rows && opaque; ++row)
            opaque = AllOpaque(first + row * stride, inside);
        if (opaque) {
            WriteBufferBlock(buffer, {clip->Left, clip->Top, clip->Width, clip->Height, 0}, first,
                             stride);
            return;
        }
        std::vector<GraphColor>& under = Scratch();
        try {
            if (under.size() < inside * rows)
                under.resize(inside * rows);
        } catch (const std::bad_alloc&) {
            return;
        }
        const BlockClip block{clip->Left, clip->Top, clip->Width, clip->Height, 0};
        if (!ReadBufferBlock(buffer, block, under.data(), inside))
            return;
        for (std::size_t row = 0; row < rows; ++row)
            Blend(first + row * stride, under.data() + row * inside, inside);
        WriteBufferBlock(buffer, block, under.data(), inside);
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

void BlendRowScalar(const GraphColor* source, GraphColor* destination, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = BlendPixel(source[i], destination[i]);
}

BlendFunctionList BlendFunctions() {
    BlendFunctionList available{{BlendRowScalar}, 1};
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2"))
        available.Functions[available.Count++] = BlendRowSse2;
#endif
    return available;
}

bool AllOpaque(const GraphColor* pixels, std::size_t count) {
    GraphColor any = 0;
    for (std::size_t i = 0; i < count; ++i)
        any |= pixels[i];
    return (any >> 24) == 0;
}

GraphPicture GrabBuffer() {
    GraphPicture picture;
    bool read = false;
    WithBuffer([&](HDC buffer) {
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
    if (width <= 0 || height <= 0 || !PictureSizeAllowed(width, height))
        return {};
    GraphPicture picture;
    try {
        picture.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              GraphNoColor);
    } catch (const std::bad_alloc&) {
        return {};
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
        return {};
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
