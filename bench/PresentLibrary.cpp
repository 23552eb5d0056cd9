// The library's side of the present rows: a new whole frame written by the
// program, DrawPixels and RefreshNow, at 1x, at zoom 2 and in the scaled full screen, as fast as it
// goes, paced at 60 a second, and from a key press to the frame that shows it.
//   graph_bench_present present 1x|2x|full
//   graph_bench_present paced
//   graph_bench_present key
// Prints one "result" line for scripts/bench.sh.
#include "Graph.h"
#include "PresentMeasure.h"

#include <span>

using namespace presentbench;

namespace {

// Each frame written anew into the program's own pixels, then drawn and shown.
struct Frames {
    std::vector<GraphColor> pixels;
    int width, height;
    Frames(int w, int h) : pixels(static_cast<std::size_t>(w) * h), width(w), height(h) {}
    void Show(int i) {
        WriteFrame<false>(pixels.data(), width, height, i);
        DrawPixels(0, 0, width, pixels);
        RefreshNow();
    }
};

// The view of the row; false where this screen cannot show it.
bool EnterView(const char* view, int& width, int& height) {
    width = Width;
    height = Height;
    if (std::strcmp(view, "2x") == 0)
        return SetZoom(2) && GraphZoom() == 2;
    if (std::strcmp(view, "full") == 0) {
        height = 360;
        return SetGraphSize(width, height) && SetScaledFullScreen(true);
    }
    return true;
}

// What asking the window whether a paint is pending costs, the check a present
// would need before it validates: printed beside the rows.
void PrintPendingCheck() {
    const HWND window = FindWindowA("TGraphWindow", nullptr);
    constexpr int calls = 500;
    const double begin = Now();
    for (int i = 0; i < calls; ++i)
        GetUpdateRect(window, nullptr, FALSE);
    const double check = (Now() - begin) / calls;
    const double validateBegin = Now();
    for (int i = 0; i < calls; ++i)
        ValidateRect(window, nullptr);
    std::printf("result check=%.9f validate=%.9f\n", check, (Now() - validateBegin) / calls);
}

} // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "present";
    int width = 0, height = 0;
    if (!EnterView(argc > 2 ? argv[2] : "1x", width, height)) {
        std::printf("result none=1\n");
        return 0;
    }
    ShowGraph();
    Frames frames(width, height);
    if (std::strcmp(mode, "paced") == 0) {
        RunPaced([&](int i) { frames.Show(i); }, [] { WaitFrame(60); });
    } else if (std::strcmp(mode, "key") == 0) {
        RunKeyLatency([] { return KeyHeld('A'); }, [&](int i) { frames.Show(i); },
                      [] { WaitFrame(60); });
    } else {
        RunFrames([&](int i) { frames.Show(i); });
        PrintPendingCheck();
    }
    std::fflush(stdout);
    return 0;
}
