// Runs in a Wine prefix of a given DPI: the window's starting zoom and size,
// the canvas's size, and a picture in the default font saved for the calling
// script, which compares the pictures of two DPIs.
// Arguments: the DPI the prefix sets, the default font's text height expected
// (0: do not check), and the file to save the picture to.
// Prints every check and, last, one result line that the script looks for.
#include "Dpi.h"
#include "GraphState.h"

#include <cstdio>
#include <cstdlib>

using namespace graph::detail;

namespace {

int failures = 0;

void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::printf("usage: dpi_scenario DPI TEXT-HEIGHT PICTURE\n");
        return 2;
    }
    const int dpi = std::atoi(argv[1]);
    const int textHeight = std::atoi(argv[2]);
    const int zoom = dpi >= 144 ? 2 : 1;
    std::printf("DPI %d, zoom %d, text height %d\n", SystemDpi(), GraphZoom(), TextHeight("Graph"));
    Check(SystemDpi() == dpi, "the process sees the prefix's DPI");
    Check(GraphZoom() == zoom, "the window starts at the zoom of the display's scale");
    RECT client{};
    GetClientRect(GraphState.WindowHandle, &client);
    Check(client.right == 640 * zoom && client.bottom == 480 * zoom,
          "the client area is the canvas at that zoom");
    Check(GraphWidth() == 640 && GraphHeight() == 480, "the canvas is 640 x 480");
    Check(textHeight == 0 || TextHeight("Graph") == textHeight,
          "default-font text is as tall as at 96 DPI");
    // The default font's text, shapes and a resize: the same pixels at every DPI.
    ClearGraph(0xFFFFFF);
    WriteText(10, 10, "Default font: The quick brown fox 0123456789");
    DrawCircle(320, 240, 100);
    SetGraphSize(640, 480);
    WriteText(10, 40, "After a rebuild: the same font");
    Check(SaveGraph(argv[3]), "the picture is saved");
    std::printf(failures == 0 ? "dpi scenario: ok\n" : "dpi scenario: failed\n");
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
