// Helpers for the drawing tests: the single-precision angles the programs use,
// raw platform objects for reference device contexts, and a readable snapshot
// of a device context's drawing attributes.
#pragma once

#include "TestSupport.h"

#include <bit>
#include <utility>

namespace drawingtest {

// The exact single-precision values the programs pass, not double constants.
constexpr float Pi = std::bit_cast<float>(0x40490FDBu);
constexpr float HalfPi = std::bit_cast<float>(0x3FC90FDBu);

// COLORREF values, red in the low byte.
constexpr COLORREF Black = 0x000000;
constexpr COLORREF Red = 0x0000FF;
constexpr COLORREF Green = 0x00FF00;
constexpr COLORREF Blue = 0xFF0000;
constexpr COLORREF Yellow = 0x00FFFF;
constexpr COLORREF Magenta = 0xFF00FF;
// A page colour that differs from the default white background box.
constexpr COLORREF Grey = 0xC0C0C0;

inline HPEN Pen(UINT style, LONG width, COLORREF colour) {
    LOGPEN pen{style, {width, 0}, colour};
    return CreatePenIndirect(&pen);
}

inline HBRUSH Brush(UINT style, COLORREF colour) {
    LOGBRUSH brush{style, colour, 0};
    return CreateBrushIndirect(&brush);
}

// Selects object and deletes what it replaced, as the library does; deleting
// a stock object is a no-op.
inline void Use(HDC dc, HGDIOBJ object) {
    DeleteObject(SelectObject(dc, object));
}

// Width of the pen a fresh device context starts with.
inline LONG DefaultPenWidth() {
    LOGPEN pen{};
    GetObjectA(GetStockObject(BLACK_PEN), sizeof(pen), &pen);
    return pen.lopnWidth.x;
}

struct DcState {
    LOGPEN pen;
    LOGBRUSH brush;
    int backgroundMode;
    COLORREF backgroundColour;
    COLORREF textColour;
};

inline DcState ReadState(HDC dc) {
    DcState state{};
    GetObjectA(GetCurrentObject(dc, OBJ_PEN), sizeof(state.pen), &state.pen);
    GetObjectA(GetCurrentObject(dc, OBJ_BRUSH), sizeof(state.brush), &state.brush);
    state.backgroundMode = GetBkMode(dc);
    state.backgroundColour = GetBkColor(dc);
    state.textColour = GetTextColor(dc);
    return state;
}

inline DcState BufferState() {
    BufferGuard guard;
    return ReadState(GraphState.BufferDC);
}

inline HGDIOBJ BufferObject(UINT type) {
    BufferGuard guard;
    return GetCurrentObject(GraphState.BufferDC, type);
}

// Takes the back buffer away for its scope, as when the window is gone, and
// puts it back after.
class WithoutBuffer {
  public:
    WithoutBuffer() { Swap(); }
    ~WithoutBuffer() { Swap(); }
    WithoutBuffer(const WithoutBuffer&) = delete;
    WithoutBuffer& operator=(const WithoutBuffer&) = delete;

  private:
    void Swap() {
        BufferGuard guard;
        std::swap(buffer_, GraphState.BufferDC);
    }
    HDC buffer_ = nullptr;
};

} // namespace drawingtest
