// Text on pictures. The platform's own antialiased text on an opaque
// background is no model for a transparent one: Wine blends it with a gamma
// that depends on both colours, up to 123 per channel away from a linear
// blend. Here the platform only gives the coverage, white on black, and the
// library composes the font colour "over" the picture with it, so that edges
// are smooth and partly transparent, never a fringe of another colour.
#include "PictureText.h"

#include "Pictures.h"
#include "Pixels.h"

#include <algorithm>
#include <cmath>

namespace graph::detail {

namespace {

// The escapement's cosine and sine, exact at the quarter turns.
void Direction(std::int32_t escapement, double& cosine, double& sine) {
    const double angle = static_cast<double>(escapement) / 10.0 * 3.14159265358979323846 / 180.0;
    cosine = std::cos(angle);
    sine = std::sin(angle);
    const auto snap = [](double& value) {
        if (std::fabs(value) < 1e-9)
            value = 0;
        else if (std::fabs(value - 1) < 1e-9)
            value = 1;
        else if (std::fabs(value + 1) < 1e-9)
            value = -1;
    };
    snap(cosine);
    snap(sine);
}

// Text point (u, v), u along the baseline and v down the letters, on the
// target, for text drawn at (x, y) turned counterclockwise.
struct Turned {
    double X;
    double Y;
};
Turned Turn(std::int32_t x, std::int32_t y, double u, double v, double cosine, double sine) {
    return Turned{x + u * cosine + v * sine, y - u * sine + v * cosine};
}

// The background colour over the text's box, as TextOut fills it in opaque mode.
void FillTextBox(HDC dc, std::int32_t x, std::int32_t y, SIZE extent, double cosine, double sine) {
    POINT corners[4]{};
    const double u[4] = {0, static_cast<double>(extent.cx), static_cast<double>(extent.cx), 0};
    const double v[4] = {0, 0, static_cast<double>(extent.cy), static_cast<double>(extent.cy)};
    for (int i = 0; i < 4; ++i) {
        const Turned corner = Turn(x, y, u[i], v[i], cosine, sine);
        // GDI promises nothing for coordinates past 2^27; the picture is far smaller.
        const auto nearest = [](double value) {
            return static_cast<LONG>(std::clamp(std::nearbyint(value), -134217728.0, 134217728.0));
        };
        corners[i] = POINT{nearest(corner.X), nearest(corner.Y)};
    }
    const HBRUSH brush = CreateSolidBrush(GetBkColor(dc));
    if (!brush)
        return;
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, corners, 4);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

// A device context over a zeroed (black) top-down 32-bit DIB section.
class Scratch {
  public:
    Scratch(std::int32_t width, std::int32_t height) {
        dc_ = CreateCompatibleDC(nullptr);
        if (!dc_)
            return;
        const BITMAPINFO info = DibInfo(width, -height);
        void* bits = nullptr;
        section_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (section_ && SelectObject(dc_, section_))
            bits_ = static_cast<const std::uint32_t*>(bits);
    }
    ~Scratch() {
        if (dc_)
            DeleteDC(dc_);
        if (section_)
            DeleteObject(section_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    HDC Dc() const { return bits_ ? dc_ : nullptr; }
    const std::uint32_t* Bits() const { return bits_; }

  private:
    HDC dc_ = nullptr;
    HBITMAP section_ = nullptr;
    const std::uint32_t* bits_ = nullptr;
};

bool Extent(HDC dc, const TextRun& text, SIZE& extent) {
    return text.Wide ? GetTextExtentPoint32W(dc, text.Wide, text.Length, &extent)
                     : GetTextExtentPoint32A(dc, text.Narrow, text.Length, &extent);
}

void Draw(HDC dc, std::int32_t x, std::int32_t y, const TextRun& text) {
    if (text.Wide)
        TextOutW(dc, x, y, text.Wide, text.Length);
    else
        TextOutA(dc, x, y, text.Narrow, text.Length);
}

} // namespace

std::optional<TextScratch> TextScratchRect(std::int32_t x, std::int32_t y, SIZE extent,
                                           std::int32_t growth, std::int32_t escapement,
                                           std::int32_t width, std::int32_t height) {
    double cosine = 1;
    double sine = 0;
    Direction(escapement, cosine, sine);
    const double u[2] = {-static_cast<double>(growth), static_cast<double>(extent.cx) + growth};
    const double v[2] = {-static_cast<double>(growth), static_cast<double>(extent.cy) + growth};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const double along : u) {
        for (const double down : v) {
            const Turned corner = Turn(x, y, along, down, cosine, sine);
            left = std::min(left, corner.X);
            right = std::max(right, corner.X);
            top = std::min(top, corner.Y);
            bottom = std::max(bottom, corner.Y);
        }
    }
    const double clippedLeft = std::max(std::floor(left), 0.0);
    const double clippedTop = std::max(std::floor(top), 0.0);
    const double clippedRight = std::min(std::ceil(right), static_cast<double>(width));
    const double clippedBottom = std::min(std::ceil(bottom), static_cast<double>(height));
    if (clippedLeft >= clippedRight || clippedTop >= clippedBottom)
        return std::nullopt;
    return TextScratch{static_cast<std::int32_t>(clippedLeft),
                       static_cast<std::int32_t>(clippedTop),
                       static_cast<std::int32_t>(clippedRight - clippedLeft),
                       static_cast<std::int32_t>(clippedBottom - clippedTop)};
}

void WritePictureText(const TargetPicture& picture, std::int32_t x, std::int32_t y,
                      const TextRun& text, const RECT* clip) {
    const HDC dc = picture.DC;
    TEXTMETRICW metrics{};
    LOGFONTW font{};
    SIZE extent{};
    if (!GetTextMetricsW(dc, &metrics) ||
        !GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(font), &font) ||
        !Extent(dc, text, extent))
        return;
    const std::optional<TextScratch> rect = TextScratchRect(
        x, y, extent, metrics.tmMaxCharWidth, font.lfEscapement, picture.Width, picture.Height);
    if (!rect)
        return;
    // The text's origin in the scratch; far off, the text cannot reach the picture.
    const std::int64_t originX = std::int64_t{x} - rect->Left;
    const std::int64_t originY = std::int64_t{y} - rect->Top;
    if (!FitsInt32(originX) || !FitsInt32(originY))
        return;
    const HFONT smooth = SmoothFont(picture);
    const Scratch scratch(rect->Width, rect->Height);
    const HDC ink = scratch.Dc();
    if (!smooth || !ink)
        return;
    const HGDIOBJ oldFont = SelectObject(ink, smooth);
    SetTextColor(ink, RGB(255, 255, 255));
    SetBkMode(ink, TRANSPARENT);
    Draw(ink, static_cast<std::int32_t>(originX), static_cast<std::int32_t>(originY), text);
    SelectObject(ink, oldFont);
    if (GetBkMode(dc) == OPAQUE) {
        double cosine = 1;
        double sine = 0;
        Direction(font.lfEscapement, cosine, sine);
        const int saved = clip ? SaveDC(dc) : 0;
        if (clip)
            IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
        FillTextBox(dc, x, y, extent, cosine, sine);
        if (saved)
            RestoreDC(dc, saved);
    }
    // The scratch's rows and columns inside the clip.
    const std::int32_t firstRow =
        clip ? std::clamp<std::int32_t>(clip->top - rect->Top, 0, rect->Height) : 0;
    const std::int32_t endRow =
        clip ? std::clamp<std::int32_t>(clip->bottom - rect->Top, 0, rect->Height) : rect->Height;
    const std::int32_t firstColumn =
        clip ? std::clamp<std::int32_t>(clip->left - rect->Left, 0, rect->Width) : 0;
    const std::int32_t endColumn =
        clip ? std::clamp<std::int32_t>(clip->right - rect->Left, 0, rect->Width) : rect->Width;
    const GraphColor colour = GetTextColor(dc) & 0x00FFFFFF;
    // Flushing the thread's drawing also finishes the text in the scratch.
    std::uint32_t* first = FlushedPixels(picture, rect->Left, rect->Top);
    const std::uint32_t* coverage = scratch.Bits();
    const auto width = static_cast<std::size_t>(picture.Width);
    for (std::int32_t row = firstRow; row < endRow; ++row) {
        std::uint32_t* target = first + static_cast<std::size_t>(row) * width;
        const std::uint32_t* cover =
            coverage + static_cast<std::size_t>(row) * static_cast<std::size_t>(rect->Width);
        for (std::int32_t i = firstColumn; i < endColumn; ++i) {
            const std::uint32_t c = cover[i];
            const std::uint32_t alpha = std::max({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF});
            if (alpha == 0)
                continue;
            target[i] = SwapKeepingTransparency(
                OverPixel(colour | (255 - alpha) << 24, SwapKeepingTransparency(target[i])));
        }
    }
}

} // namespace graph::detail
