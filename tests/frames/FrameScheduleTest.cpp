// WaitFrame's schedule on a fake clock, and the sleep under it.
#include "TestSupport.h"
#include "Frames.h"

#include <limits>
#include <string>

namespace {

constexpr std::int64_t Frequency = 10'000'000;

// Calls NextFrame the way WaitFrame does, keeping the schedule between calls.
struct FakeClock {
    FrameSchedule schedule{};
    std::optional<std::int64_t> Call(std::int64_t now, std::int32_t rate,
                                     std::int64_t frequency = Frequency) {
        const FrameStep step = NextFrame(schedule, now, rate, frequency);
        schedule = step.Next;
        return step.WakeAt;
    }
};

TEST(FrameSchedule, TicksAreStartPlusNOverRateWithoutDrift) {
    FakeClock clock;
    EXPECT_EQ(clock.Call(5000, 60), std::nullopt) << "the first call returns at once";
    // 10^7 / 60 is not whole: each tick is rounded down from start + n / rate,
    // never accumulated, so tick 60 falls exactly one second after the start.
    std::int64_t now = 5000;
    for (std::int64_t n = 1; n <= 120; ++n) {
        const std::optional<std::int64_t> wake = clock.Call(now, 60);
        ASSERT_TRUE(wake) << "tick " << n;
        EXPECT_EQ(*wake, 5000 + n * Frequency / 60) << "tick " << n;
        now = *wake + 1000; // the program's work, well inside the frame
    }
    EXPECT_EQ(clock.schedule.Start, 5000);
    EXPECT_EQ(clock.Call(5000 + 2 * Frequency + 10, 60), 5000 + 2 * Frequency + Frequency / 60);
}

TEST(FrameSchedule, ACallOnItsTickSleepsUntilTheTick) {
    FakeClock clock;
    clock.Call(0, 100);
    EXPECT_EQ(clock.Call(Frequency / 100, 100), Frequency / 100) << "on time is not late";
}

TEST(FrameSchedule, ALateCallReturnsAtOnceAndRestartsFromNow) {
    FakeClock clock;
    clock.Call(0, 50);
    EXPECT_EQ(clock.Call(10, 50), Frequency / 50);
    // Three ticks missed: no catching up, the schedule starts again here.
    const std::int64_t late = 3 * Frequency / 50 + 7;
    EXPECT_EQ(clock.Call(late, 50), std::nullopt);
    EXPECT_EQ(clock.schedule.Start, late);
    EXPECT_EQ(clock.Call(late + 5, 50), late + Frequency / 50);
}

TEST(FrameSchedule, AChangeOfRateRestartsTheSchedule) {
    FakeClock clock;
    clock.Call(0, 30);
    clock.Call(100, 30);
    EXPECT_EQ(clock.Call(200, 60), std::nullopt);
    EXPECT_EQ(clock.schedule.Start, 200);
    EXPECT_EQ(clock.Call(300, 60), 200 + Frequency / 60);
}

TEST(FrameSchedule, RatesOutsideOneToThousandReturnAtOnceAndClearIt) {
    for (const std::int32_t rate : {0, -1, 1001, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max()}) {
        FakeClock clock;
        clock.Call(0, 60);
        EXPECT_EQ(clock.Call(10, rate), std::nullopt) << rate;
        EXPECT_EQ(clock.schedule.Rate, 0) << rate;
        EXPECT_EQ(clock.Call(20, 60), std::nullopt)
            << "after " << rate << " the schedule starts anew";
    }
    FakeClock fastest;
    fastest.Call(0, 1000);
    EXPECT_EQ(fastest.Call(1, 1000), Frequency / 1000);
    FakeClock slowest;
    slowest.Call(0, 1);
    EXPECT_EQ(slowest.Call(1, 1), Frequency);
}

TEST(FrameSchedule, ClockExtremesNeitherOverflowNorSleepForever) {
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    FakeClock clock;
    clock.Call(Max - 10, 1);
    // Tick 1 would lie beyond the clock's range: treated as late.
    EXPECT_EQ(clock.Call(Max - 5, 1), std::nullopt);
    FakeClock huge;
    huge.Call(0, 7, Max);
    EXPECT_EQ(huge.Call(1, 7, Max), Max / 7);
    FakeClock none;
    EXPECT_EQ(none.Call(0, 60, 0), std::nullopt) << "a clock without a frequency";
    EXPECT_EQ(none.Call(1, 60, 0), std::nullopt);
}

// A clock that moves only while it is slept on, each sleep waking as late as it
// may: the timer by its lateness, Sleep a whole clock interrupt after its time.
// One count is 100 ns.
struct FakeSleepClock {
    bool timer;
    bool timerFails;
    std::int64_t timerLateness; // counts
    DWORD granularityMs;
    std::int64_t now = 1'000'000;
    static constexpr std::int64_t YieldCounts = 10; // what Sleep(0) takes

    std::int64_t Now() { return now; }
    std::int64_t Frequency() { return ::Frequency; }
    bool HasTimer() { return timer; }
    bool TimerSleep(std::int64_t hundredNs, DWORD) {
        if (timerFails)
            return false;
        now += hundredNs + timerLateness;
        return true;
    }
    void Sleep(DWORD ms) {
        now += ms == 0 ? YieldCounts : (ms + granularityMs) * ::Frequency / 1000;
    }
    DWORD GranularityMs() { return granularityMs; }
};

struct SleepPath {
    const char* name;
    FakeSleepClock clock;
    // How far past the deadline the wait may end: one late timer wake, or one yield.
    std::int64_t allowed;
};

void PrintTo(const SleepPath& c, std::ostream* out) {
    *out << c.name;
}

const SleepPath sleepPaths[] = {
    {"TimerOnTime", {true, false, 0, 16}, 0},
    {"TimerAMillisecondLate", {true, false, Frequency / 1000, 16}, Frequency / 1000},
    {"TimerThatFails", {true, true, 0, 16}, FakeSleepClock::YieldCounts},
    {"SleepsOf16Milliseconds", {false, false, 0, 16}, FakeSleepClock::YieldCounts},
    {"SleepsOf1Millisecond", {false, false, 0, 1}, FakeSleepClock::YieldCounts},
};

class SleepUntilFake : public ::testing::TestWithParam<SleepPath> {};

// Never early, and no later than the last wake's own lateness: the sleeps that
// may wake a whole clock interrupt late all end before the deadline.
TEST_P(SleepUntilFake, EndsNeitherEarlyNorLate) {
    for (const std::int64_t wait : {std::int64_t{0}, std::int64_t{1}, Frequency / 1000,
                                    3 * Frequency / 1000, 17 * Frequency / 1000, Frequency}) {
        FakeSleepClock clock = GetParam().clock;
        const std::int64_t deadline = clock.now + wait;
        SleepUntil(deadline, clock);
        EXPECT_GE(clock.now, deadline) << "early, waiting " << wait;
        EXPECT_LE(clock.now, deadline + GetParam().allowed)
            << "late by " << clock.now - deadline << ", waiting " << wait;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SleepUntilFake, ::testing::ValuesIn(sleepPaths),
                         [](const auto& info) { return std::string(info.param.name); });

std::int64_t Count() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Never early, on either path, on the real clock; how late it is there is the
// benchmark's business.
TEST(SleepUntilCount, NeverReturnsBeforeTheDeadline) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const HANDLE timer =
        CreateWaitableTimerExW(nullptr, nullptr, 0x00000002, TIMER_MODIFY_STATE | SYNCHRONIZE);
    for (const HANDLE path : {timer, static_cast<HANDLE>(nullptr)}) {
        for (const std::int64_t ms : {0, 1, 3, 17}) {
            const std::int64_t deadline = Count() + frequency.QuadPart * ms / 1000;
            SleepUntilCount(deadline, path);
            EXPECT_GE(Count(), deadline) << ms << " ms, timer " << path;
        }
    }
    if (timer)
        CloseHandle(timer);
}

} // namespace
