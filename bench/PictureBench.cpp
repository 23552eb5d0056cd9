// Drawing on pictures, timed in one run against the best path without them:
// the same drawing on the canvas, and a DIB section made, filled, copied out
// and deleted by hand. Each row alternates batches of its two sides and
// prints medians and their ratio in the table format of graph_bench.
#include "GraphState.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Batches = 31;

double Now() {
    LARGE_INTEGER f;
    LARGE_INTEGER t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// One side of a row: seconds a call for a batch of reps calls, from before
// what the batch needs (a picture as the target) to after it is undone.
using Side = std::function<double(int reps)>;

template <class Call> Side Timed(Call call) {
    return [call](int reps) {
        const double start = Now();
        for (int i = 0; i < reps; ++i)
            call(i);
        return (Now() - start) / reps;
    };
}

// The calls of side on a picture of that size as the target, the picture
// made before and given back after the timing.
template <class Call> Side OnPicture(const GraphPicture& start, Call call) {
    return [start, call](int reps) {
        BeginPicture(start);
        const double seconds = Timed(call)(reps);
        EndPicture();
        return seconds;
    };
}

struct Ratio {
    double picture;
    double best;
};

Ratio Measure(int reps, const Side& picture, const Side& best) {
    picture(reps);
    best(reps);
    std::vector<double> pictureTimes, bestTimes;
    for (int b = 0; b < Batches; ++b) {
        if (b % 2 == 0) {
            pictureTimes.push_back(picture(reps));
            bestTimes.push_back(best(reps));
        } else {
            bestTimes.push_back(best(reps));
            pictureTimes.push_back(picture(reps));
        }
    }
    std::sort(pictureTimes.begin(), pictureTimes.end());
    std::sort(bestTimes.begin(), bestTimes.end());
    return {pictureTimes[Batches / 2], bestTimes[Batches / 2]};
}

int missed = 0;

void Print(const char* name, double target, Ratio r) {
    const double ratio = r.picture / r.best;
    const bool met = target <= 0 || ratio <= target;
    missed += met ? 0 : 1;
    const bool milliseconds = r.picture > 1e-3;
    const double scale = milliseconds ? 1e3 : 1e6;
    const char* unit = milliseconds ? "ms" : "us";
    char goal[32] = "-";
    if (target > 0)
        std::snprintf(goal, sizeof goal, "%s %.2f", met ? "<=" : "MISSED", target);
    std::printf("| %s | %.2f %s | %.2f %s | %.3f | %s |\n", name, r.picture * scale, unit,
                r.best * scale, unit, ratio, goal);
}

GraphPicture Opaque(std::int32_t width, std::int32_t height, std::uint32_t transparency) {
    std::mt19937 random(5);
    GraphPicture picture{width, height, {}};
    picture.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (GraphColor& pixel : picture.Pixels)
        pixel = static_cast<GraphColor>(random()) & (0x00FFFFFF | transparency);
    return picture;
}

// The raw side of BeginPicture + EndPicture: the DIB section, its fill with
// GraphNoColor, the copy out into a fresh vector, and its deletion.
void RawPicture(HDC dc, std::int32_t width, std::int32_t height) {
    const BITMAPINFO info = graph::detail::DibInfo(width, -height);
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto* pixels = static_cast<GraphColor*>(bits);
    std::fill_n(pixels, count, GraphNoColor);
    const std::vector<GraphColor> copy(pixels, pixels + count);
    DeleteObject(section);
}

} // namespace

int main() {
    const std::int32_t width = GraphWidth() > 0 ? GraphWidth() : 640;
    const std::int32_t height = GraphHeight() > 0 ? GraphHeight() : 480;
    const GraphPicture canvasLike = Opaque(width, height, 0);
    DrawPixels(0, 0, width, canvasLike.Pixels);
    std::printf("| operation (picture / best) | picture | best | ratio | target |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    const auto line = [](int i) { DrawLine(10, 10 + i % 400, 600, 470 - i % 400); };
    Print("DrawLine on a picture / on the canvas", 1.10,
          Measure(5000, OnPicture(canvasLike, line), Timed(line)));
    const auto circle = [](int i) { DrawCircle(320, 240, 10 + i % 100); };
    Print("DrawCircle on a picture / on the canvas", 1.10,
          Measure(2000, OnPicture(canvasLike, circle), Timed(circle)));

    const HDC dc = CreateCompatibleDC(nullptr);
    Print("BeginPicture + EndPicture 640x480 / CreateDIBSection, fill, copy, DeleteObject", 1.25,
          Measure(20, Timed([](int) {
                      BeginPicture(640, 480);
                      EndPicture();
                  }),
                  Timed([dc](int) { RawPicture(dc, 640, 480); })));
    DeleteDC(dc);

    const GraphPicture sprite = Opaque(64, 64, 0xFF000000);
    const auto draw = [&sprite](int i) { DrawPicture(i % 500, (i / 500) % 400, sprite); };
    Print("DrawPicture 64x64 with transparency onto an opaque picture / onto the canvas", 1.5,
          Measure(2000, OnPicture(canvasLike, draw), Timed(draw)));
    Print("DrawPicture 64x64 onto a picture with random transparency / onto the canvas", 0,
          Measure(2000, OnPicture(Opaque(width, height, 0xFF000000), draw), Timed(draw)));
    std::printf("\n%d targets missed\n", missed);
    return 0;
}
