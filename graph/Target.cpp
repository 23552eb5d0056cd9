// The drawing target: BeginPicture makes a picture the place every drawing
// operation draws on, EndPicture gives it back and makes the canvas the
// target again. The picture's device context needs no window: a memory device
// context and a DIB section work with no display at all.
//
// The picture starts with copies of the canvas's attributes, so that the
// canvas's own objects are never touched and are exactly as before after
// EndPicture; everything made for the picture goes with its device context.
#include "Target.h"

#include "Attributes.h"
#include "Dpi.h"
#include "PictureDecoder.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif
#include <new>

namespace graph::detail {

namespace {

// Program's thread only. No constructor: usable from any static constructor.
struct TTargetState {
    TargetPicture Picture; // DC null while the canvas is the target
    HFONT Smooth;          // SmoothFont's copy, of the font described by SmoothOf
    LOGFONTW SmoothOf;
    // The memory EndPicture returns the pixels in, had at BeginPicture, so
    // that what was drawn can always be given back.
    std::vector<GraphColor> Result;
};
TTargetState TargetState;

void ForgetSmoothFont() {
    if (TargetState.Smooth)
        DeleteObject(TargetState.Smooth);
    TargetState.Smooth = nullptr;
}

void Release() {
    GraphState.TargetDC = nullptr;
    DeleteWithSelected(TargetState.Picture.DC);
    TargetState.Picture = TargetPicture{};
    ForgetSmoothFont();
    TargetState.Result = std::vector<GraphColor>{};
}

// Frees the target of a program that ends while a picture is still the target.
struct TargetEnd {
    ~TargetEnd() {
        if (TargetState.Picture.DC)
            Release();
    }
};
const TargetEnd targetEnd;

// Selects into dc a copy of the canvas's object of that type, unless it is
// the stock object dc starts with anyway. False if the copy cannot be made.
template <class Copy> bool TakeObject(HDC dc, HDC canvas, UINT type, Copy copy) {
    if (GetCurrentObject(canvas, type) == GetCurrentObject(dc, type))
        return true;
    const HGDIOBJ made = copy(canvas);
    if (!made)
        return false;
    SelectObject(dc, made);
    return true;
}

HGDIOBJ CopyFont(HDC canvas) {
    LOGFONTW font{};
    if (!GetObjectW(GetCurrentObject(canvas, OBJ_FONT), sizeof(font), &font))
        return nullptr;
    return CreateFontIndirectW(&font);
}

// The canvas's pen, brush, font and colours, or with no canvas what a new
// canvas starts with: a fresh device context's and the 96-DPI default font.
bool StartAttributes(HDC dc) {
    bool canvas = false;
    bool taken = true;
    WithCanvas([&](HDC buffer) {
        canvas = true;
        taken = TakeObject(dc, buffer, OBJ_PEN, CopyPen) &&
                TakeObject(dc, buffer, OBJ_BRUSH, CopyBrush) &&
                TakeObject(dc, buffer, OBJ_FONT, CopyFont);
        SetTextColor(dc, GetTextColor(buffer));
        SetBkColor(dc, GetBkColor(buffer));
        SetBkMode(dc, GetBkMode(buffer));
    });
    if (!canvas)
        SelectDefaultFont(dc);
    return taken;
}

bool Begin(std::int32_t width, std::int32_t height, const GraphColor* start) {
    if (TargetState.Picture.DC || width <= 0 || height <= 0 || !PictureSizeAllowed(width, height))
        return false;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<GraphColor> result;
    try {
        result.reserve(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    const BITMAPINFO info = DibInfo(width, -height);
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !SelectObject(dc, section)) {
        if (section)
            DeleteObject(section);
        DeleteDC(dc);
        return false;
    }
    if (!StartAttributes(dc)) {
        DeleteWithSelected(dc);
        return false;
    }
    auto* pixels = static_cast<std::uint32_t*>(bits);
    if (start)
        SwapKeepingTransparency(start, pixels, count);
    else
        std::fill_n(pixels, count, GraphNoColor);
    TargetState.Picture = TargetPicture{dc, pixels, width, height};
    TargetState.Result = std::move(result);
    GraphState.TargetDC = dc;
    return true;
}

using SwapKeeping = void(const std::uint32_t*, std::uint32_t*, std::size_t);

void SwapKeepingPlain(const std::uint32_t* from, std::uint32_t* to, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        to[i] = SwapKeepingTransparency(from[i]);
}

#if defined(__i386__) || defined(__x86_64__)
__attribute__((target("sse2"))) void SwapKeepingSse2(const std::uint32_t* from, std::uint32_t* to,
                                                     std::size_t count) {
    const __m128i kept = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i rb = _mm_and_si128(p, redBlue);
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_or_si128(swapped, _mm_and_si128(p, kept)));
    }
    SwapKeepingPlain(from + i, to + i, count - i);
}

__attribute__((target("ssse3"))) void SwapKeepingSsse3(const std::uint32_t* from, std::uint32_t* to,
                                                       std::size_t count) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_shuffle_epi8(p, order));
    }
    SwapKeepingPlain(from + i, to + i, count - i);
}
#endif

} // namespace

const TargetPicture* PictureTarget(HDC dc) {
    return dc && dc == TargetState.Picture.DC ? &TargetState.Picture : nullptr;
}

std::uint32_t* FlushedPixels(const TargetPicture& picture, std::int32_t x, std::int32_t y) {
    GdiFlush();
    return picture.Bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width) +
           static_cast<std::size_t>(x);
}

HFONT SmoothFont(const TargetPicture& picture) {
    LOGFONTW font{};
    if (!GetObjectW(GetCurrentObject(picture.DC, OBJ_FONT), sizeof(font), &font))
        return nullptr;
    font.lfQuality = ANTIALIASED_QUALITY;
    // Compared by what the font is, not its handle: a new font may get the
    // handle of one deleted before it.
    if (TargetState.Smooth && std::memcmp(&font, &TargetState.SmoothOf, sizeof(font)) == 0)
        return TargetState.Smooth;
    ForgetSmoothFont();
    TargetState.Smooth = CreateFontIndirectW(&font);
    TargetState.SmoothOf = font;
    return TargetState.Smooth;
}

void SwapKeepingTransparency(const std::uint32_t* from, std::uint32_t* to, std::size_t count) {
    // Chosen on first use, not by a static initialiser: a program's static
    // constructors may draw before this source's statics are made.
    static SwapKeeping* swap = nullptr;
    if (!swap) {
        const SwapKeepingList available = SwapKeepingFunctions();
        swap = available.Functions[available.Count - 1];
    }
    swap(from, to, count);
}

// The 32-bit build may run where there is no SSE2: the vector forms are
// chosen by what the processor has.
SwapKeepingList SwapKeepingFunctions() {
    SwapKeepingList available{{SwapKeepingPlain}, 1};
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2"))
        available.Functions[available.Count++] = SwapKeepingSse2;
    if (__builtin_cpu_supports("ssse3"))
        available.Functions[available.Count++] = SwapKeepingSsse3;
#endif
    return available;
}

} // namespace graph::detail

using namespace graph::detail;

bool BeginPicture(std::int32_t width, std::int32_t height) {
    return Begin(width, height, nullptr);
}

bool BeginPicture(const GraphPicture& start) {
    if (!WellFormed(start))
        return false;
    return Begin(start.Width, start.Height, start.Pixels.data());
}

GraphPicture EndPicture() {
    const TargetPicture target = TargetState.Picture;
    if (!target.DC)
        return {};
    GraphPicture picture{target.Width, target.Height, std::move(TargetState.Result)};
    // Within the capacity had at BeginPicture: this allocates nothing.
    picture.Pixels.resize(static_cast<std::size_t>(target.Width) *
                          static_cast<std::size_t>(target.Height));
    SwapKeepingTransparency(FlushedPixels(target), picture.Pixels.data(), picture.Pixels.size());
    Release();
    return picture;
}
