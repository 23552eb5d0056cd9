// The floor of the present rows: a one-thread program of the benchmark's own,
// the best raw path to the screen. It writes each frame straight in DIB order;
// each present is GetDC, SetDIBitsToDevice, ReleaseDC, and a pump of its
// messages, which is also what has Wine send the frame on.
//   graph_bench_present_floor present 1x|swap|2x|full
//   graph_bench_present_floor paced
//   graph_bench_present_floor key
// "swap" writes its frames in GraphColor order and swaps them to DIB order
// with SSSE3; 2x and full widen the rows in memory first.
#include "PresentMeasure.h"

#include <tmmintrin.h>

using namespace presentbench;

namespace {

struct Window {
    HWND handle = nullptr;
    bool keyDown = false;
};
Window window;

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        // The next present draws everything; an expose only needs validating.
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (wParam == 'A')
            window.keyDown = message == WM_KEYDOWN;
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void MakeWindow(int width, int height) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "GraphBenchFloor";
    RegisterClassExA(&windowClass);
    window.handle =
        CreateWindowExA(WS_EX_APPWINDOW, "GraphBenchFloor", "Floor", WS_POPUP, 0, 0, width, height,
                        nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window.handle, SW_SHOW);
    SetForegroundWindow(window.handle);
    Pump();
}

BITMAPINFO TopDown(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

void Present(const std::uint32_t* pixels, int width, int height) {
    const BITMAPINFO info = TopDown(width, height);
    const HDC dc = GetDC(window.handle);
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
    ReleaseDC(window.handle, dc);
    Pump();
}

__attribute__((target("ssse3"))) void SwapSsse3(const std::uint32_t* from, std::uint32_t* to,
                                                std::size_t count) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_shuffle_epi8(four, order));
    }
    for (; i < count; ++i)
        to[i] = __builtin_bswap32(from[i]) >> 8;
}

// Each pixel a factor x factor block: a row widened once, then copied down.
void Widen(const std::uint32_t* from, int width, int height, int factor, std::uint32_t* to) {
    const std::size_t row = static_cast<std::size_t>(width) * factor;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* out = to + static_cast<std::size_t>(y) * factor * row;
        const std::uint32_t* in = from + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < factor; ++k)
                out[x * factor + k] = in[x];
        for (int k = 1; k < factor; ++k)
            std::memcpy(out + k * row, out, row * sizeof(std::uint32_t));
    }
}

struct Frames {
    std::vector<std::uint32_t> written; // the frame as the program writes it
    std::vector<std::uint32_t> staging; // swapped or widened
    int width, height, factor;
    bool swap;
    Frames(int w, int h, int f, bool s)
        : written(static_cast<std::size_t>(w) * h),
          staging(static_cast<std::size_t>(w) * h * f * f), width(w), height(h), factor(f),
          swap(s) {}
    void Show(int i) {
        if (swap) {
            WriteFrame<false>(written.data(), width, height, i);
            SwapSsse3(written.data(), staging.data(), written.size());
            Present(staging.data(), width, height);
        } else if (factor > 1) {
            WriteFrame<true>(written.data(), width, height, i);
            Widen(written.data(), width, height, factor, staging.data());
            Present(staging.data(), width * factor, height * factor);
        } else {
            WriteFrame<true>(written.data(), width, height, i);
            Present(written.data(), width, height);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "present";
    const char* view = argc > 2 ? argv[2] : "1x";
    int height = Height, factor = 1;
    if (std::strcmp(view, "2x") == 0) {
        factor = 2;
    } else if (std::strcmp(view, "full") == 0) {
        height = 360;
        factor = 3;
    }
    MakeWindow(Width * factor, height * factor);
    Frames frames(Width, height, factor, std::strcmp(view, "swap") == 0);
    if (std::strcmp(mode, "paced") == 0) {
        Pacer pacer;
        RunPaced([&](int i) { frames.Show(i); }, [&] { pacer.Wait(); });
    } else if (std::strcmp(mode, "key") == 0) {
        Pacer pacer;
        RunKeyLatency(
            [] {
                Pump();
                return window.keyDown;
            },
            [&](int i) { frames.Show(i); }, [&] { pacer.Wait(); });
    } else {
        RunFrames([&](int i) { frames.Show(i); });
    }
    std::fflush(stdout);
    return 0;
}
