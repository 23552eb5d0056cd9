// Frames: a refresh that presents at once, and frame pacing.
//
// RefreshNow copies the canvas into the window from the program's thread
// itself, under the buffer lock, so that the frame is whole: handing the
// paint to the window thread and waiting for its reply cost two thread
// switches and more wineserver work than the copy. A paint pending from
// Refresh or an expose is left alone: it copies the frame in the buffer when
// it comes, which is what it would have shown anyway, and asking whether one
// is pending costs every frame a server call.
//
// WaitFrame sleeps on a high-resolution waitable timer where the system has
// one; elsewhere it sleeps short and finishes on the performance counter.
// GraphSeconds reads that same counter.
#include "Frames.h"

#include "BackBuffer.h"
#include "ConsoleHook.h"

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

void SendFrameOn() {
    // Under Wine a frame drawn into a window's device context goes on to the X
    // server when a thread of the process finds its message queue empty. A
    // look for a message that nobody sends finds it so, and removes nothing
    // the program may wait for; on Windows it is a cheap call.
    MSG message;
    PeekMessageW(&message, nullptr, NeverPostedMessage, NeverPostedMessage, PM_NOREMOVE);
}

} // namespace graph::detail

using namespace graph::detail;

void RefreshNow() {
    SettleConsole();
    const HWND window = CurrentWindow();
    // A hidden, minimized or destroyed window shows nothing of the canvas.
    if (!window || !IsWindowVisible(window) || IsIconic(window))
        return;
    PresentCanvas(window);
    SendFrameOn();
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
