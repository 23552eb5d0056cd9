// Text and fonts: the current font and text colour live in the buffer; a new
// font replaces (and deletes) the one before it.
#include "GraphState.h"

#include <algorithm>
#include <climits>
#include <cstring>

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
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    WithBuffer([&](HDC buffer) { TextOutA(buffer, x, y, text.data(), length); });
}
