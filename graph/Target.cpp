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
#include "ConsoleHook.h"
#include "Dpi.h"
#include "Failure.h"
#include "PictureDecoder.h"
#include "Pixels.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace graph::detail {

namespace {

// Program's thread only. Constant-initialised: usable from any static constructor.
struct TTargetState {
    HFONT Smooth; // SmoothFont's copy, of the font described by SmoothOf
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
    DeleteWithSelected(GraphState.Target.DC);
    GraphState.Target = TargetPicture{};
    ForgetSmoothFont();
    TargetState.Result = std::vector<GraphColor>{};
}

// Frees the target of a program that ends while a picture is still the target.
struct TargetEnd {
    ~TargetEnd() {
        if (GraphState.Target.DC)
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

// Why the picture's device context, bitmap or attribute copies cannot be had.
constexpr std::string_view NoGdiObjects =
    "the system has no memory or GDI objects left for the picture";

bool Begin(std::int32_t width, std::int32_t height, const GraphColor* start) {
    if (GraphState.Target.DC)
        return Fail("a picture is already the target");
    if (width <= 0 || height <= 0 || !PictureSizeAllowed(width, height))
        return Fail({Decimal(width), " x ", Decimal(height), NoPictureSize});
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<GraphColor> result;
    try {
        result.reserve(count);
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory");
    }
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return Fail(NoGdiObjects);
    const BITMAPINFO info = DibInfo(width, -height);
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !SelectObject(dc, section)) {
        if (section)
            DeleteObject(section);
        DeleteDC(dc);
        return Fail(NoGdiObjects);
    }
    if (!StartAttributes(dc)) {
        DeleteWithSelected(dc);
        return Fail(NoGdiObjects);
    }
    auto* pixels = static_cast<std::uint32_t*>(bits);
    if (start)
        SwapKeepingTransparency(start, pixels, count);
    else
        std::fill_n(pixels, count, GraphNoColor);
    GraphState.Target = TargetPicture{dc, pixels, width, height};
    TargetState.Result = std::move(result);
    StartPicturePlace();
    return true;
}

} // namespace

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

} // namespace graph::detail

using namespace graph::detail;

bool BeginPicture(std::int32_t width, std::int32_t height) {
    const FailureScope scope("BeginPicture");
    return Begin(width, height, nullptr);
}

bool BeginPicture(const GraphPicture& start) {
    const FailureScope scope("BeginPicture");
    if (!WellFormed(start))
        return Fail(MalformedPicture);
    return Begin(start.Width, start.Height, start.Pixels.data());
}

GraphPicture EndPicture() {
    const FailureScope scope("EndPicture");
    const TargetPicture target = GraphState.Target;
    if (!target.DC)
        return Fail<GraphPicture>("no picture is the target");
    GraphPicture picture{target.Width, target.Height, std::move(TargetState.Result)};
    // Within the capacity had at BeginPicture: this allocates nothing.
    picture.Pixels.resize(static_cast<std::size_t>(target.Width) *
                          static_cast<std::size_t>(target.Height));
    SwapKeepingTransparency(FlushedPixels(target), picture.Pixels.data(), picture.Pixels.size());
    Release();
    return picture;
}
