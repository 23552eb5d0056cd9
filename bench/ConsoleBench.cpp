// Times printed text against the raw platform calls it maps to, in the same
// run, and prints the medians and their ratio (library / raw) in the table
// the other benchmarks print.
#include "GraphState.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace graph::detail;

namespace {

constexpr int Lines = 10000;
constexpr int Batches = 7;
constexpr int Width = 640;
constexpr int Height = 480;

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::wstring ShortLine(int n) {
    return L"line " + std::to_wstring(n);
}

// PrintText of the lines, each with its line break: the canvas fills and then scrolls.
double PrintLines() {
    ClearGraph(Rgb(255, 255, 255));
    const double start = Now();
    for (int n = 0; n < Lines; ++n) {
        char line[32];
        std::snprintf(line, sizeof line, "line %d\n", n);
        PrintText(line);
    }
    return Now() - start;
}

// The same TextOutW calls on a memory DC like the back buffer, each with one
// BitBlt scroll and one band fill.
double RawLines(HDC dc, int lineHeight, HBRUSH background) {
    const RECT all{0, 0, Width, Height};
    FillRect(dc, &all, background);
    const int last = Height - 2 * lineHeight;
    const RECT band{0, Height - lineHeight, Width, Height};
    const double start = Now();
    for (int n = 0; n < Lines; ++n) {
        const std::wstring line = ShortLine(n);
        TextOutW(dc, 0, std::min(n * lineHeight, last), line.c_str(),
                 static_cast<int>(line.size()));
        BitBlt(dc, 0, 0, Width, Height - lineHeight, dc, 0, lineHeight, SRCCOPY);
        FillRect(dc, &band, background);
    }
    return Now() - start;
}

} // namespace

int main() {
    if (!GraphOpen()) {
        std::fprintf(stderr, "graph_console_bench: the library has no window\n");
        return 1;
    }
    // Of the back buffer's kind: a top-down 32-bit DIB section.
    const HDC dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = DibInfo(Width, -Height);
    void* bits = nullptr;
    const HGDIOBJ old =
        SelectObject(dc, CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const HBRUSH background = CreateSolidBrush(RGB(255, 255, 255));
    std::vector<double> library, raw;
    PrintLines();
    RawLines(dc, metrics.tmHeight + metrics.tmExternalLeading, background);
    for (int b = 0; b < Batches; ++b) {
        if (b % 2 == 0) {
            library.push_back(PrintLines());
            raw.push_back(RawLines(dc, metrics.tmHeight + metrics.tmExternalLeading, background));
        } else {
            raw.push_back(RawLines(dc, metrics.tmHeight + metrics.tmExternalLeading, background));
            library.push_back(PrintLines());
        }
    }
    DeleteObject(background);
    DeleteObject(SelectObject(dc, old));
    DeleteDC(dc);
    const double ratio = Median(library) / Median(raw);
    constexpr double Target = 1.25;
    std::printf("| operation (library / raw) | library | raw | ratio | target |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    std::printf("| PrintText of %d short lines, scrolling / TextOutW + BitBlt scroll + band fill "
                "per line | %.1f ms | %.1f ms | %.3f | %s %.2f |\n",
                Lines, Median(library) * 1e3, Median(raw) * 1e3, ratio,
                ratio <= Target ? "<=" : "MISSED", Target);
    return 0;
}
