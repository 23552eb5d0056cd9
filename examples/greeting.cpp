// greeting: asks for a name, typed into the window with ReadLine, and greets
// it; any key then ends it, and so does closing the window.
#include <Graph.h>

#include <string>

namespace {

constexpr GraphColor Background = 0x402010, Ink = 0xF0F0F0;

} // namespace

int main() {
    ShowGraph();
    ClearGraph(Background);
    SelectFont("Arial", 28);
    SetFontColor(Ink);
    // The text's background is the brush colour.
    SetBrushColor(Background);
    WriteText(40, 60, u8"What is your name?");
    const std::u8string name = ReadLine(40, 110, 30);
    WriteText(40, 180, u8"Hello, " + name + u8"!");
    WriteText(40, 240, u8"Press any key to end.");
    Refresh();
    // ReadLine has used up the keys of the name and of Enter: this waits for a new one.
    ReadKey();
    CloseGraph();
    return 0;
}
