// fonts: a text specimen in several faces, weights and styles, and a fan of
// rotated lines; any key ends it.
#include <Graph.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct Face {
    std::string_view name;
    std::int32_t weight;
    bool italic, underline, strikeOut;
    GraphColor colour;
};

constexpr Face Faces[] = {
    {"Liberation Sans", 400, false, false, false, 0x000000},
    {"Liberation Sans", 700, false, false, false, 0x800000},
    {"Liberation Serif", 400, true, false, false, 0x008000},
    {"Liberation Serif", 700, false, true, false, 0x000080},
    {"Liberation Mono", 400, false, false, true, 0x606060},
    {"Tahoma", 400, false, false, false, 0x808000},
};

} // namespace

int main() {
    ShowGraph();
    SetPenColor(0xFFFFFF);
    DrawRectangle(0, 0, 640, 480);
    SetHollowBrush();

    std::int32_t y = 16;
    for (const Face& face : Faces) {
        SelectFont(face.name, 26, face.weight, face.italic, face.underline, face.strikeOut, 0);
        SetFontColor(face.colour);
        WriteText(16, y, std::string(face.name) + " " + std::to_string(face.weight));
        y += 36;
    }

    SelectFont("Liberation Sans", 12, 400, false, false, false, 0);
    SetFontColor(0x000000);
    WriteText(16, 240, "12 px: The quick brown fox jumps over the lazy dog.");
    SelectFont("Liberation Sans", 40, 400, false, false, false, 0);
    WriteText(16, 260, "40 px: Graph");

    // Escapement is in tenths of a degree, counterclockwise.
    // Leading spaces keep the lines apart near their common starting point.
    for (std::int32_t step = 0; step <= 6; ++step) {
        const std::int32_t tenths = step * 150;
        SelectFont("Liberation Sans", 18, 700, false, false, false, tenths);
        SetFontColor(static_cast<GraphColor>(0x200000 * step + 0x0000C0 - 0x20 * step));
        WriteText(360, 466, "            rotated " + std::to_string(tenths / 10) + " degrees");
    }

    Refresh();
    WaitForKey();
    CloseGraph();
    return 0;
}
