// paint: hold the left button and move to draw, right-click to clear the
// paper; Esc ends it, and so does closing the window.
#include <Graph.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

constexpr GraphColor Paper = 0xFFFFFF, Ink = 0x800000;

void Clear() {
    SetPenColor(Paper);
    SetBrushColor(Paper);
    DrawRectangle(0, 0, GraphWidth(), GraphHeight());
    SetPenColor(Ink);
    Refresh();
}

} // namespace

int main() {
    ShowGraph();
    SetSolidBrush();
    Clear();
    bool drawing = false;
    GraphPoint last{};
    while (GraphOpen()) {
        if (KeyPressed() && ReadKey().Code == KeyEscape)
            break;
        // Left presses start strokes through MouseButtonHeld below.
        while (MouseClicked()) {
            if (ReadClick().Button == MouseRight)
                Clear();
        }
        if (MouseButtonHeld(MouseLeft)) {
            const GraphPoint at = MousePosition();
            if (!drawing || at.X != last.X || at.Y != last.Y) {
                // A line leaves out its end point: the pixel closes it.
                if (drawing)
                    DrawLine(last.X, last.Y, at.X, at.Y);
                DrawPixel(at.X, at.Y, Ink);
                Refresh();
            }
            last = at;
            drawing = true;
        } else {
            drawing = false;
        }
        // Nothing to do until the pointer moves: give the processor back.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CloseGraph();
    return 0;
}
