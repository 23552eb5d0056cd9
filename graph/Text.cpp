// Text and fonts: the current font and text colour live in the buffer; a new
// font replaces (and deletes) the one before it. UTF-8 text goes through the
// platform's own conversion to UTF-16 and is drawn and measured by the wide calls.
#include "Text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace graph::detail {

namespace {

std::string_view Bytes(std::u8string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

int ClampedLength(std::size_t size) {
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

// The extent of text in the buffer's current font; 0 x 0 without a buffer.
SIZE Extent(std::string_view text) {
    SIZE size{};
    // An empty view may have no data; the platform still gets a valid pointer.
    const char* const data = text.empty() ? "" : text.data();
    WithBuffer([&](HDC buffer) {
        if (!GetTextExtentPoint32A(buffer, data, ClampedLength(text.size()), &size))
            size = SIZE{};
    });
    return size;
}

SIZE Extent(std::u8string_view text) {
    SIZE size{};
    const std::optional<WideText> wide = ToWide(CP_UTF8, 0, Bytes(text));
    if (!wide)
        return size;
    WithBuffer([&](HDC buffer) {
        if (!GetTextExtentPoint32W(buffer, wide->Chars.get(), wide->Length, &size))
            size = SIZE{};
    });
    return size;
}

} // namespace

std::optional<WideText> ToWide(UINT codePage, DWORD flags, std::string_view text) {
    if (text.size() > INT_MAX)
        return std::nullopt;
    const int bytes = static_cast<int>(text.size());
    WideText wide;
    if (bytes > 0) {
        wide.Length = MultiByteToWideChar(codePage, flags, text.data(), bytes, nullptr, 0);
        if (wide.Length <= 0)
            return std::nullopt;
    }
    wide.Chars.reset(new (std::nothrow) wchar_t[static_cast<std::size_t>(wide.Length) + 1]);
    if (!wide.Chars)
        return std::nullopt;
    if (bytes > 0 && MultiByteToWideChar(codePage, flags, text.data(), bytes, wide.Chars.get(),
                                         wide.Length) != wide.Length)
        return std::nullopt;
    wide.Chars[static_cast<std::size_t>(wide.Length)] = L'\0';
    return wide;
}

LOGFONTA FontRequest(std::string_view name, std::int32_t height, std::int32_t weight, bool italic,
                     bool underline, bool strikeOut, std::int32_t escapement) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWidth = 0;
    font.lfEscapement = escapement;
    font.lfOrientation = 0;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    font.lfUnderline = underline ? 1 : 0;
    font.lfStrikeOut = strikeOut ? 1 : 0;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::string_view face =
        name.substr(0, std::min(name.find('\0'), sizeof(font.lfFaceName) - 1));
    std::memcpy(font.lfFaceName, face.data(), face.size());
    return font;
}

} // namespace graph::detail

using namespace graph::detail;

void SetFontColor(GraphColor color) {
    WithBuffer([color](HDC buffer) { SetTextColor(buffer, color); });
}

void SelectFont(std::string_view name, std::int32_t height, std::int32_t weight, bool italic,
                bool underline, bool strikeOut, std::int32_t escapement) {
    WithBuffer([&](HDC buffer) {
        const LOGFONTA request =
            FontRequest(name, height, weight, italic, underline, strikeOut, escapement);
        const HFONT font = CreateFontIndirectA(&request);
        // A program choosing fonts in a loop would otherwise run out of GDI handles.
        if (font)
            DeleteObject(SelectObject(buffer, font));
    });
}

void WriteText(std::int32_t x, std::int32_t y, std::string_view text) {
    if (text.empty())
        return;
    const int length = ClampedLength(text.size());
    WithBuffer([&](HDC buffer) { TextOutA(buffer, x, y, text.data(), length); });
}

void WriteText(std::int32_t x, std::int32_t y, std::u8string_view text) {
    if (text.empty())
        return;
    const std::optional<WideText> wide = ToWide(CP_UTF8, 0, Bytes(text));
    if (!wide)
        return;
    WithBuffer([&](HDC buffer) { TextOutW(buffer, x, y, wide->Chars.get(), wide->Length); });
}

std::int32_t TextWidth(std::string_view text) {
    return Extent(text).cx;
}

std::int32_t TextWidth(std::u8string_view text) {
    return Extent(text).cx;
}

std::int32_t TextHeight(std::string_view text) {
    return Extent(text).cy;
}

std::int32_t TextHeight(std::u8string_view text) {
    return Extent(text).cy;
}
