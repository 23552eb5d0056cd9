// Frame internals: the paint the program waits for, and WaitFrame's schedule
// as a pure computation over clock readings.
#pragma once

#include "GraphState.h"

#include <cstdint>
#include <optional>

namespace graph::detail {

// The message RefreshNow sends: the window thread paints before it replies.
constexpr UINT GraphPaintNowMessage = WM_APP + 0x100;
// Paints the whole buffer into the window at once; window thread only.
void PaintNow(HWND window);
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
// WaitFrame's state, program thread only. No constructor or destructor, so it
// is usable from any static constructor or destructor.
struct TFrameState {
    FrameSchedule Schedule;
    HANDLE Timer;    // high-resolution waitable timer, or null
    bool TimerTried; // the timer was asked for once already
};
extern TFrameState FrameState;

} // namespace graph::detail
