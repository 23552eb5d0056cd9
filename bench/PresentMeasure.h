// What the two present programs share, the library's and the floor's: the
// clock, the frames they write, CPU time from the kernel's own counts, the key presses
// of the latency run and the line each run prints for scripts/bench.sh.
//
// Each run is a process of its own, so that neither side inherits the other's
// window, queue or wineserver state. bench.sh reads the CPU time from the
// kernel's per-thread counts, in nanoseconds: the thread times Windows offers
// come in 10 ms steps under Wine, longer than a frame.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace presentbench {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int WarmUpFrames = 60;
constexpr int TimedFrames = 2400;
constexpr int Batch = 20;
constexpr int PacedFrames = 180;
constexpr int Presses = 120;

inline double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / frequency;
}

inline double Median(std::vector<double> values) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Writes frame t of an animation of width x height that moves every pixel:
// each side writes each new frame itself, the library's program in GraphColor
// order (red in the low byte) for DrawPixels, the floor straight in DIB order
// (blue in the low byte). Both orders cost the same.
template <bool DibOrder> void WriteFrame(std::uint32_t* pixels, int width, int height, int t) {
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
        const auto green = static_cast<std::uint32_t>(y + 2 * t) & 0xFF;
        for (int x = 0; x < width; ++x) {
            const auto red = static_cast<std::uint32_t>(x + t) & 0xFF;
            const auto blue = static_cast<std::uint32_t>(x + y + 3 * t) & 0xFF;
            row[x] = DibOrder ? blue | green << 8 | red << 16 : red | green << 8 | blue << 16;
        }
    }
}

// The timed part starts and ends at a mark: the program says "mark" and
// waits for bench.sh's reply, which has read the CPU time of every thread of
// this process and of the wineserver from /proc in between. Files opened
// through Wine are opened by the wineserver, so the program cannot read its
// own /proc entries itself.
inline void Mark() {
    std::printf("mark\n");
    std::fflush(stdout);
    char reply[16];
    if (!std::fgets(reply, sizeof reply, stdin))
        return;
}

// Prints "result name=value ..." for bench.sh: seconds per frame, and the
// frames between the marks, over which bench.sh spreads the CPU time.
inline void PrintFrames(double perFrame, int frames) {
    std::printf("result frame=%.9f frames=%d\n", perFrame, frames);
}

// Times frames(i) after a warm-up: the median over batches of per-frame seconds.
template <class Frame> void RunFrames(Frame frame) {
    for (int i = 0; i < WarmUpFrames; ++i)
        frame(i);
    std::vector<double> batches;
    Mark();
    for (int b = 0; b < TimedFrames / Batch; ++b) {
        const double begin = Now();
        for (int i = 0; i < Batch; ++i)
            frame(b * Batch + i);
        batches.push_back((Now() - begin) / Batch);
    }
    Mark();
    PrintFrames(Median(batches), TimedFrames);
}

// PacedFrames frames at 60 a second: what a frame costs in CPU when the loop
// waits for its tick instead of spinning.
template <class Frame, class Wait> void RunPaced(Frame frame, Wait wait) {
    for (int i = 0; i < 10; ++i) {
        frame(i);
        wait();
    }
    Mark();
    const double begin = Now();
    for (int i = 0; i < PacedFrames; ++i) {
        frame(i);
        wait();
    }
    const double end = Now();
    Mark();
    PrintFrames((end - begin) / PacedFrames, PacedFrames);
}

// The key presses of the latency run: a thread of the process waits for each
// go, lets 20 ms and a part of a frame pass and presses 'A' through SendInput.
// The parts are spread evenly over one frame (press i at i times the golden
// ratio, modulo a frame), so the presses land at every phase of the frame
// whatever the phase of the go: a loop that sees its key release a little
// later than another would otherwise shift all its presses against its ticks
// at once.
struct KeySender {
    HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<double> sentAt{0};
    HANDLE thread = nullptr;

    // Sleeps short of the moment, then waits out the rest on the counter:
    // Sleep wakes on whole milliseconds.
    static void WaitUntil(double moment) {
        const double left = moment - Now();
        if (left > 0.002)
            Sleep(static_cast<DWORD>((left - 0.0015) * 1000));
        while (Now() < moment)
            YieldProcessor();
    }
    static DWORD WINAPI Run(LPVOID self) {
        auto* sender = static_cast<KeySender*>(self);
        for (int i = 0; i < Presses; ++i) {
            WaitForSingleObject(sender->go, INFINITE);
            const double part = i * 0.6180339887498949 - std::floor(i * 0.6180339887498949);
            WaitUntil(Now() + 0.020 + part / 60);
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = 'A';
            sender->sentAt = Now();
            SendInput(1, &input, sizeof(input));
        }
        return 0;
    }
    KeySender() { thread = CreateThread(nullptr, 0, Run, this, 0, nullptr); }
    ~KeySender() {
        WaitForSingleObject(thread, 5000);
        CloseHandle(thread);
        CloseHandle(go);
    }
};

inline void ReleaseKey() {
    INPUT release{};
    release.type = INPUT_KEYBOARD;
    release.ki.wVk = 'A';
    release.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &release, sizeof(release));
}

// Median (and mean) seconds from a key press to the end of the present of the
// frame that shows it, in a loop that checks held() once a frame, shows frame i with
// show(i) and waits for its next tick at 60 a second with wait().
template <class Held, class Show, class Wait> void RunKeyLatency(Held held, Show show, Wait wait) {
    KeySender sender;
    std::vector<double> latencies;
    int frame = 0;
    for (int i = 0; i < Presses; ++i) {
        SetEvent(sender.go);
        const double deadline = Now() + 2;
        while (!held() && Now() < deadline) {
            show(frame++);
            wait();
        }
        show(frame++);
        if (held())
            latencies.push_back(Now() - sender.sentAt);
        ReleaseKey();
        const double released = Now() + 2;
        while (held() && Now() < released)
            Sleep(1);
    }
    double sum = 0;
    for (const double latency : latencies)
        sum += latency;
    const double mean = latencies.empty() ? NAN : sum / static_cast<double>(latencies.size());
    std::printf("result latency=%.9f mean=%.9f presses=%d\n", Median(latencies), mean,
                static_cast<int>(latencies.size()));
}

// A steady 60 a second on a high-resolution waitable timer of its own, as the
// floor has it: tick n at start + n / 60 s, a late tick restarts the count.
struct Pacer {
    HANDLE timer =
        CreateWaitableTimerExW(nullptr, nullptr, 0x00000002, TIMER_MODIFY_STATE | SYNCHRONIZE);
    double start = Now();
    long long tick = 0;
    void Wait() {
        const double due = start + static_cast<double>(++tick) / 60;
        if (due < Now()) {
            start = Now();
            tick = 0;
            return;
        }
        // The timer may wake a little early: sleep again for what is left.
        for (double left = due - Now(); left > 0; left = due - Now()) {
            LARGE_INTEGER relative;
            relative.QuadPart = -std::max<LONGLONG>(1, static_cast<LONGLONG>(left * 1e7));
            if (!timer || !SetWaitableTimer(timer, &relative, 0, nullptr, nullptr, FALSE) ||
                WaitForSingleObject(timer, 1000) != WAIT_OBJECT_0)
                Sleep(static_cast<DWORD>(left * 1000));
        }
    }
};

} // namespace presentbench
