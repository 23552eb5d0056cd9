// Text and fonts: the current font and text colour live in the buffer; a new
// font replaces (and deletes) the one before it. UTF-8 text goes through the
// platform's own conversion to UTF-16 and is drawn and measured by the wide calls.
#include "Text.h"

#include "ConsoleHook.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

namespace graph::detail {

TTextState TextState;

namespace {

std::string_view Bytes(std::u8string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// The platform counts characters in an int: a longer text is refused whole
// rather than cut, for ANSI and UTF-8 texts alike.
bool UsableLength(std::size_t size) {
    return size <= static_cast<std::size_t>(INT32_MAX);
}

// The widest character of the buffer's current font. GetTextMetrics costs
// more than measuring a short text, so the answer is kept with the font it is
// for. SelectFont forgets it, since a new font may get a deleted one's handle;
// any other font the buffer holds is the stock one.
LONG MaxCharWidth(HDC buffer) {
    const HGDIOBJ font = GetCurrentObject(buffer, OBJ_FONT);
    if (font != TextState.MeasuredFont) {
        TEXTMETRICA metrics{};
        if (!GetTextMetricsA(buffer, &metrics))
            return 0;
        TextState.MeasuredFont = font;
        TextState.MaxCharWidth = metrics.tmMaxCharWidth;
    }
    return TextState.MaxCharWidth;
}

// The platform sums a text's width in 32 bits, and wraps. A text that could
// pass half of INT32_MAX at its font's widest character is measured in pieces
// that cannot, summed in 64 bits. A piece of UTF-16 never ends between the two
// halves of a surrogate pair: no piece hands the platform half a character.
template <class Char, class Call>
SIZE MeasureInPieces(HDC buffer, const Char* text, std::size_t length, Call measure) {
    const std::size_t piece = std::max<std::size_t>(
        1, (INT32_MAX / 2) / static_cast<std::size_t>(std::max<LONG>(MaxCharWidth(buffer), 1)));
    std::int64_t width = 0;
    LONG height = 0;
    std::size_t done = 0;
    do {
        std::size_t count = std::min(piece, length - done);
        if constexpr (sizeof(Char) == sizeof(wchar_t)) {
            if (count > 1 && done + count < length && IS_LOW_SURROGATE(text[done + count]))
                --count;
        }
        SIZE size{};
        if (!measure(buffer, text + done, static_cast<int>(count), &size))
            return SIZE{};
        width += size.cx;
        height = std::max(height, size.cy);
        done += count;
    } while (done < length);
    return SIZE{static_cast<LONG>(std::min<std::int64_t>(width, INT32_MAX)), height};
}

// The extent of text in the buffer's current font; 0 x 0 without a buffer.
SIZE Extent(std::string_view text) {
    SIZE size{};
    if (!UsableLength(text.size()))
        return size;
    // An empty view may have no data; the platform still gets a valid pointer.
    const char* const data = text.empty() ? "" : text.data();
    WithBuffer([&](HDC buffer) {
        size = MeasureInPieces(buffer, data, text.size(), GetTextExtentPoint32A);
    });
    return size;
}

SIZE Extent(std::u8string_view text) {
    SIZE size{};
    const std::optional<WideText> wide = ToWide(CP_UTF8, 0, Bytes(text));
    if (!wide)
        return size;
    WithBuffer([&](HDC buffer) {
        size = MeasureInPieces(buffer, wide->Chars.get(), static_cast<std::size_t>(wide->Length),
                               GetTextExtentPoint32W);
    });
    return size;
}

} // namespace

std::optional<WideText> ToWide(UINT codePage, DWORD flags, std::string_view text) {
    if (!UsableLength(text.size()))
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

namespace {

// The request's fields but the face, for either width of LOGFONT.
template <class LogFont>
LogFont FontFields(std::int32_t height, std::int32_t weight, bool italic, bool underline,
                   bool strikeOut, std::int32_t escapement) {
    LogFont font{};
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
    return font;
}

// Makes the font and selects it in place of the buffer's current one.
template <class LogFont, class Create> void UseFont(const LogFont& request, Create create) {
    WithBuffer([&](HDC buffer) {
        const HFONT font = create(&request);
        // A program choosing fonts in a loop would otherwise run out of GDI handles.
        if (font) {
            DeleteObject(SelectObject(buffer, font));
            TextState.MeasuredFont = nullptr;
        }
    });
}

} // namespace

LOGFONTA FontRequest(std::string_view name, std::int32_t height, std::int32_t weight, bool italic,
                     bool underline, bool strikeOut, std::int32_t escapement) {
    LOGFONTA font = FontFields<LOGFONTA>(height, weight, italic, underline, strikeOut, escapement);
    const std::string_view face =
        name.substr(0, std::min(name.find('\0'), sizeof(font.lfFaceName) - 1));
    std::memcpy(font.lfFaceName, face.data(), face.size());
    return font;
}

LOGFONTW FontRequest(std::wstring_view name, std::int32_t height, std::int32_t weight, bool italic,
                     bool underline, bool strikeOut, std::int32_t escapement) {
    LOGFONTW font = FontFields<LOGFONTW>(height, weight, italic, underline, strikeOut, escapement);
    constexpr std::size_t room = std::size(font.lfFaceName) - 1;
    std::size_t length = std::min(name.find(L'\0'), room);
    // A face cut between the halves of a surrogate pair would end in half a character.
    if (length == room && length < name.size() && IS_LOW_SURROGATE(name[length]))
        --length;
    std::copy_n(name.data(), length, font.lfFaceName);
    return font;
}

} // namespace graph::detail

using namespace graph::detail;

void SetFontColor(GraphColor color) {
    SettleConsole();
    WithBuffer([color](HDC buffer) { SetTextColor(buffer, color); });
}

void SelectFont(std::string_view name, std::int32_t height, std::int32_t weight, bool italic,
                bool underline, bool strikeOut, std::int32_t escapement) {
    SettleConsole();
    UseFont(FontRequest(name, height, weight, italic, underline, strikeOut, escapement),
            CreateFontIndirectA);
}

void SelectFont(std::u8string_view name, std::int32_t height, std::int32_t weight, bool italic,
                bool underline, bool strikeOut, std::int32_t escapement) {
    SettleConsole();
    const std::optional<WideText> wide = ToWide(CP_UTF8, 0, Bytes(name));
    if (!wide)
        return;
    UseFont(
        FontRequest(std::wstring_view(wide->Chars.get(), static_cast<std::size_t>(wide->Length)),
                    height, weight, italic, underline, strikeOut, escapement),
        CreateFontIndirectW);
}

void SelectFont(std::string_view name, std::int32_t height) {
    SelectFont(name, height, FW_NORMAL, false, false, false, 0);
}

void SelectFont(std::u8string_view name, std::int32_t height) {
    SelectFont(name, height, FW_NORMAL, false, false, false, 0);
}

void WriteText(std::int32_t x, std::int32_t y, std::string_view text) {
    if (text.empty() || !UsableLength(text.size()))
        return;
    const int length = static_cast<int>(text.size());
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
