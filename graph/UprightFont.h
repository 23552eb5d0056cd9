// Font scopes for text that is drawn upright whatever the current font's
// escapement: the echo of a typed line and printed text.
#pragma once

#include "GraphState.h"

namespace graph::detail {

// Selects a font into a device context for its scope.
class SelectedFont {
  public:
    SelectedFont(HDC dc, HFONT font) : dc_(dc), old_(font ? SelectObject(dc, font) : nullptr) {}
    ~SelectedFont() {
        if (old_)
            SelectObject(dc_, old_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

  private:
    HDC dc_;
    HGDIOBJ old_;
};

// The current font drawn upright: a copy without escapement when it has one,
// else none, and the current font is used as it is.
class UprightFont {
  public:
    explicit UprightFont(HDC dc) {
        LOGFONTW font{};
        if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(font), &font) &&
            (font.lfEscapement != 0 || font.lfOrientation != 0)) {
            font.lfEscapement = 0;
            font.lfOrientation = 0;
            font_ = CreateFontIndirectW(&font);
        }
    }
    ~UprightFont() {
        if (font_)
            DeleteObject(font_);
    }
    UprightFont(const UprightFont&) = delete;
    UprightFont& operator=(const UprightFont&) = delete;
    HFONT Handle() const { return font_; }

  private:
    HFONT font_ = nullptr;
};

// The current font, upright, selected for the scope.
class UprightScope {
  public:
    explicit UprightScope(HDC dc) : upright_(dc), selected_(dc, upright_.Handle()) {}

  private:
    UprightFont upright_;
    SelectedFont selected_;
};

} // namespace graph::detail
