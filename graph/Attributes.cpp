// Pen and brush attributes: each operation reads the current object back from
// the buffer, changes one or two fields, selects a new object made from it and
// deletes the one it replaced. The buffer is the only record of the attributes.
//
// A pen of width 1 is a cosmetic pen (CreatePenIndirect). A wider one is a
// geometric pen from ExtCreatePen: CreatePen draws every pen wider than 1
// solid, whatever its style. The two kinds are read back differently: GetObject
// with a LOGPEN fails on a geometric pen and leaves the record as it was.
#include "ConsoleHook.h"
#include "GraphState.h"

namespace graph::detail {
namespace {

// What every pen operation needs to know of the current pen.
struct PenRecord {
    DWORD Style; // the whole style, with the type, ends and joins of a geometric pen
    DWORD Width;
    COLORREF Color;
    bool Extended; // made by ExtCreatePen, and remade by it
};

PenRecord ReadPen(HDC buffer) {
    const HGDIOBJ pen = GetCurrentObject(buffer, OBJ_PEN);
    if (GetObjectType(pen) == OBJ_EXTPEN) {
        EXTLOGPEN record{};
        // The library's pens have no user style entries, so one record holds them.
        GetObjectA(pen, sizeof(record), &record);
        return PenRecord{record.elpPenStyle, record.elpWidth, record.elpColor, true};
    }
    LOGPEN record{};
    GetObjectA(pen, sizeof(record), &record);
    return PenRecord{record.lopnStyle, static_cast<DWORD>(record.lopnWidth.x), record.lopnColor,
                     false};
}

HPEN CosmeticPen(DWORD style, DWORD width, COLORREF color) {
    const LOGPEN record{style, {static_cast<LONG>(width), 0}, color};
    return CreatePenIndirect(&record);
}

HPEN ExtendedPen(DWORD style, DWORD width, COLORREF color) {
    const LOGBRUSH brush{BS_SOLID, color, 0};
    return ExtCreatePen(style, width, &brush, 0, nullptr);
}

template <class Make> void ChangePen(Make make) {
    WithBuffer([&](HDC buffer) {
        const HPEN fresh = make(ReadPen(buffer));
        if (fresh)
            DeleteObject(SelectObject(buffer, fresh));
    });
}

template <class Change> void ChangeBrush(Change change) {
    WithBuffer([&](HDC buffer) {
        LOGBRUSH brush{};
        GetObjectA(GetCurrentObject(buffer, OBJ_BRUSH), sizeof(brush), &brush);
        change(buffer, brush);
        const HBRUSH fresh = CreateBrushIndirect(&brush);
        if (fresh)
            DeleteObject(SelectObject(buffer, fresh));
    });
}

} // namespace
} // namespace graph::detail

using namespace graph::detail;

void SetPenStyle(std::int32_t style) {
    SettleConsole();
    ChangePen([style](const PenRecord& pen) {
        return CosmeticPen(static_cast<DWORD>(style), 1, pen.Color);
    });
}

void SetPenColor(GraphColor color) {
    SettleConsole();
    ChangePen([color](const PenRecord& pen) {
        return pen.Extended ? ExtendedPen(pen.Style, pen.Width, color)
                            : CosmeticPen(pen.Style, pen.Width, color);
    });
}

void SetPenWidth(std::int32_t width) {
    SettleConsole();
    ChangePen([width](const PenRecord& pen) {
        const DWORD style = pen.Style & PS_STYLE_MASK;
        if (width <= 1)
            return CosmeticPen(style, 1, pen.Color);
        return ExtendedPen(PS_GEOMETRIC | style | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                           static_cast<DWORD>(width), pen.Color);
    });
}

void SetSolidBrush() {
    SettleConsole();
    ChangeBrush([](HDC buffer, LOGBRUSH& brush) {
        brush.lbStyle = BS_SOLID;
        SetBkMode(buffer, OPAQUE);
    });
}

void SetHollowBrush() {
    SettleConsole();
    ChangeBrush([](HDC buffer, LOGBRUSH& brush) {
        brush.lbStyle = BS_NULL;
        SetBkMode(buffer, TRANSPARENT);
    });
}

void SetBrushColor(GraphColor color) {
    SettleConsole();
    ChangeBrush([color](HDC buffer, LOGBRUSH& brush) {
        brush.lbColor = color;
        SetBkColor(buffer, color);
    });
}
