// Frames: a refresh that waits for its paint, and frame pacing.
//
// RefreshNow has the window thread paint while the program's thread waits for
// it, in the handler of the message it sends: straight into the window's
// device context, then the client area is validated, so no WM_PAINT follows.
// Going through InvalidateRect and UpdateWindow costs a paint round trip and
// the server's work twice; from the program's thread it would not even wait,
// since the window thread can pick up the invalidated region by itself.
//
// WaitFrame sleeps on a high-resolution waitable timer where the system has
// one; elsewhere it sleeps short and finishes on the performance counter.
// GraphSeconds reads that same counter.
#include "Frames.h"

#include "BackBuffer.h"

#include <limits>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace graph::detail {

TFrameState FrameState;

namespace {

constexpr std::int32_t MaxFrameRate = 1000;

// Closes the timer at program end. FrameState itself has no destructor, so a
// WaitFrame from a later static destructor still finds it, with no timer.
struct FrameTimerCloser {
    ~FrameTimerCloser() {
        if (FrameState.Timer)
            CloseHandle(FrameState.Timer);
        FrameState.Timer = nullptr;
        FrameState.TimerTried = true;
    }
};
const FrameTimerCloser frameTimerCloser;

std::int64_t Counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

std::int64_t CounterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

// GraphSeconds counts from the first of the library's start and its first
// call: a program's static constructor may ask before this source's runs.
std::int64_t ClockStart() {
    if (FrameState.ClockStart == 0)
        FrameState.ClockStart = Counter();
    return FrameState.ClockStart;
}

struct ClockStarter {
    ClockStarter() { ClockStart(); }
};
const ClockStarter clockStarter;

// Clock reading of tick n; empty where it leaves the 64-bit range.
std::optional<std::int64_t> TickTime(const FrameSchedule& schedule, std::int64_t tick,
                                     std::int64_t frequency) {
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t seconds = tick / schedule.Rate;
    const std::int64_t part = tick % schedule.Rate;
    if (seconds > (Max - frequency) / frequency)
        return std::nullopt;
    // frequency * part / Rate, split so that no product exceeds frequency or Rate^2.
    const std::int64_t offset = seconds * frequency + frequency / schedule.Rate * part +
                                frequency % schedule.Rate * part / schedule.Rate;
    if (schedule.Start > 0 && offset > Max - schedule.Start)
        return std::nullopt;
    return schedule.Start + offset;
}

// The high-resolution timer, made on first use; null where the system refuses it.
HANDLE FrameTimer() {
    if (!FrameState.TimerTried) {
        FrameState.TimerTried = true;
        FrameState.Timer =
            CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                   TIMER_MODIFY_STATE | SYNCHRONIZE);
    }
    return FrameState.Timer;
}

// The clock-interrupt interval in milliseconds, rounded up: how late Sleep can wake.
DWORD SleepGranularityMs() {
    DWORD adjustment = 0, increment = 0;
    BOOL disabled = FALSE;
    if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || increment == 0)
        return 16;
    return (increment + 9999) / 10000;
}

// The performance counter, the high-resolution timer (if any) and Sleep.
struct SystemClock {
    HANDLE Timer;
    std::int64_t Now() { return Counter(); }
    std::int64_t Frequency() { return CounterFrequency(); }
    bool HasTimer() { return Timer != nullptr; }
    bool TimerSleep(std::int64_t hundredNs, DWORD timeoutMs) {
        LARGE_INTEGER due;
        due.QuadPart = -hundredNs;
        return SetWaitableTimer(Timer, &due, 0, nullptr, nullptr, FALSE) &&
               WaitForSingleObject(Timer, timeoutMs) == WAIT_OBJECT_0;
    }
    void Sleep(DWORD ms) { ::Sleep(ms); }
    DWORD GranularityMs() { return SleepGranularityMs(); }
};

} // namespace

FrameStep NextFrame(const FrameSchedule& previous, std::int64_t now, std::int32_t rate,
                    std::int64_t frequency) {
    if (rate <= 0 || rate > MaxFrameRate || frequency <= 0)
        return {FrameSchedule{}, std::nullopt};
    const FrameSchedule restart{rate, now, 0};
    if (previous.Rate != rate)
        return {restart, std::nullopt};
    const std::optional<std::int64_t> due = TickTime(previous, previous.Tick + 1, frequency);
    if (!due || now > *due)
        return {restart, std::nullopt};
    return {FrameSchedule{rate, previous.Start, previous.Tick + 1}, *due};
}

void SleepUntilCount(std::int64_t deadline, HANDLE highResolutionTimer) {
    SystemClock clock{highResolutionTimer};
    SleepUntil(deadline, clock);
}

void PaintNow(HWND window) {
    RECT client{};
    const HDC target = GetDC(window);
    if (!target)
        return;
    GetClientRect(window, &client);
    {
        BufferGuard guard;
        PaintCanvas(target, client);
    }
    ReleaseDC(window, target);
    // The whole client area is up to date: a paint pending from Refresh would
    // only copy the same frame again.
    ValidateRect(window, nullptr);
}

} // namespace graph::detail

using namespace graph::detail;

void RefreshNow() {
    const HWND window = CurrentWindow();
    // A hidden or destroyed window gets no paint, so there is nothing to wait for.
    if (!window || !IsWindowVisible(window))
        return;
    // No lock is held here: the paint takes the buffer lock itself.
    SendMessageA(window, GraphPaintNowMessage, 0, 0);
}

void WaitFrame(std::int32_t framesPerSecond) {
    const FrameStep step =
        NextFrame(FrameState.Schedule, Counter(), framesPerSecond, CounterFrequency());
    FrameState.Schedule = step.Next;
    if (step.WakeAt)
        SleepUntilCount(*step.WakeAt, FrameTimer());
}

double GraphSeconds() {
    // The counter never goes back, and dividing by a constant keeps the order.
    // On x87 the quotient keeps extra precision until it is stored: stored, it
    // is exactly the double that a later reading is compared with, so two
    // readings never seem to go back.
    const volatile double seconds =
        static_cast<double>(Counter() - ClockStart()) / static_cast<double>(CounterFrequency());
    return seconds;
}
