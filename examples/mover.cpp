// mover: a square that each arrow key moves one step; Esc ends it, and so does
// closing the window.
#include <Graph.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::int32_t Side = 40, Step = 20;
constexpr GraphColor Background = 0x302010, Square = 0x00C0FF;

void Draw(std::int32_t x, std::int32_t y) {
    SetPenColor(Background);
    SetBrushColor(Background);
    DrawRectangle(0, 0, GraphWidth(), GraphHeight());
    SetPenColor(Square);
    SetBrushColor(Square);
    DrawRectangle(x, y, x + Side, y + Side);
    Refresh();
}

} // namespace

int main() {
    ShowGraph();
    SetSolidBrush();
    std::int32_t x = (GraphWidth() - Side) / 2;
    std::int32_t y = (GraphHeight() - Side) / 2;
    Draw(x, y);
    for (;;) {
        // Code 0: the window was closed while ReadKey waited.
        const GraphKey key = ReadKey();
        if (key.Code == 0 || key.Code == KeyEscape)
            break;
        const std::int32_t oldX = x, oldY = y;
        if (key.Code == KeyLeft)
            x -= Step;
        else if (key.Code == KeyRight)
            x += Step;
        else if (key.Code == KeyUp)
            y -= Step;
        else if (key.Code == KeyDown)
            y += Step;
        x = std::clamp(x, 0, GraphWidth() - Side);
        y = std::clamp(y, 0, GraphHeight() - Side);
        if (x != oldX || y != oldY)
            Draw(x, y);
    }
    CloseGraph();
    return 0;
}
