// Frame internals: what sends a presented frame on, and WaitFrame's schedule
// as a pure computation over clock readings.
#pragma once

#include "GraphState.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace graph::detail {

// A message the library never posts: the one SendFrameOn looks for.
constexpr UINT NeverPostedMessage = WM_APP + 0x1FF;
// Has what was drawn into a window's device context reach the screen now, not
// at the next time the program waits for something; program thread.
void SendFrameOn();
// WaitFrame's schedule: tick n falls on Start + n / Rate seconds, in clock counts.
struct FrameSchedule {
    std::int32_t Rate; // 0: no schedule yet
    std::int64_t Start;
    std::int64_t Tick;
};
struct FrameStep {
    FrameSchedule Next;
    // Clock reading to sleep until; empty: return at once.
    std::optional<std::int64_t> WakeAt;
};
// The schedule after a WaitFrame(rate) call at clock reading now, for a clock of
// frequency counts a second. A first call, a change of rate or a late call
// starts the schedule at now; a rate <= 0 or above 1000 clears it.
FrameStep NextFrame(const FrameSchedule& previous, std::int64_t now, std::int32_t rate,
                    std::int64_t frequency);
// Sleeps until QueryPerformanceCounter reads deadline or more: on the
// high-resolution waitable timer when there is one, else short sleeps.
void SleepUntilCount(std::int64_t deadline, HANDLE highResolutionTimer);
// SleepUntilCount's way of sleeping, over a clock of the caller's: the system's
// for the program, a fake one in the tests. The clock gives
//   std::int64_t Now(), std::int64_t Frequency(): counts and counts a second;
//   bool HasTimer(), bool TimerSleep(std::int64_t hundredNs, DWORD timeoutMs):
//     a sleep on the high-resolution timer, false if the timer failed;
//   void Sleep(DWORD ms), DWORD GranularityMs(): a plain sleep, and how late it
//     can wake, a whole clock interrupt.
// A wait is at most one frame, a second at most: no overflow in either product.
template <class Clock> void SleepUntil(std::int64_t deadline, Clock& clock) {
    constexpr std::int64_t HundredNsPerSecond = 10'000'000;
    const std::int64_t frequency = clock.Frequency();
    bool timer = clock.HasTimer();
    DWORD granularityMs = 0;
    for (;;) {
        const std::int64_t left = deadline - clock.Now();
        if (left <= 0)
            return;
        const std::int64_t leftHundredNs = left * HundredNsPerSecond / frequency;
        const auto leftMs = static_cast<DWORD>(left * 1000 / frequency);
        if (timer) {
            if (clock.TimerSleep(std::max<std::int64_t>(leftHundredNs, 1), leftMs + 1000))
                continue;
            timer = false;
        }
        if (granularityMs == 0)
            granularityMs = clock.GranularityMs();
        // Sleep can wake a whole clock interrupt late: sleep only while that
        // still lands before the deadline, then yield until the counter gets there.
        clock.Sleep(leftMs > granularityMs + 1 ? leftMs - granularityMs - 1 : 0);
    }
}
// WaitFrame's state, program thread only. No constructor or destructor, so it
// is usable from any static constructor or destructor.
struct TFrameState {
    FrameSchedule Schedule;
    HANDLE Timer;            // high-resolution waitable timer, or null
    bool TimerTried;         // the timer was asked for once already
    std::int64_t ClockStart; // counter reading GraphSeconds counts from; 0 until read
};
extern TFrameState FrameState;

} // namespace graph::detail
