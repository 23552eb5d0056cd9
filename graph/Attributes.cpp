// Pen and brush attributes: each operation reads the current object back from
// the buffer, changes one or two fields, selects a new object made from it and
// deletes the one it replaced. The buffer is the only record of the attributes.
#include "GraphState.h"

namespace graph::detail {
namespace {

template <class Change> void ChangePen(Change change) {
    WithBuffer([&](HDC buffer) {
        LOGPEN pen{};
        GetObjectA(GetCurrentObject(buffer, OBJ_PEN), sizeof(pen), &pen);
        change(pen);
        const HPEN fresh = CreatePenIndirect(&pen);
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
    ChangePen([style](LOGPEN& pen) {
        pen.lopnStyle = static_cast<UINT>(style);
        pen.lopnWidth.x = 1;
    });
}

void SetPenColor(GraphColor color) {
    ChangePen([color](LOGPEN& pen) { pen.lopnColor = color; });
}

void SetSolidBrush() {
    ChangeBrush([](HDC buffer, LOGBRUSH& brush) {
        brush.lbStyle = BS_SOLID;
        SetBkMode(buffer, OPAQUE);
    });
}

void SetHollowBrush() {
    ChangeBrush([](HDC buffer, LOGBRUSH& brush) {
        brush.lbStyle = BS_NULL;
        SetBkMode(buffer, TRANSPARENT);
    });
}

void SetBrushColor(GraphColor color) {
    ChangeBrush([color](HDC buffer, LOGBRUSH& brush) {
        brush.lbColor = color;
        SetBkColor(buffer, color);
    });
}
