// GraphSeconds: the library's clock, read against the performance counter that
// WaitFrame sleeps on, and against the process's own start.
#include "TestSupport.h"

#include <Graph.h>

namespace {

double CounterSeconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds since this process was created, on the system time.
double SecondsSinceProcessStart() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](FILETIME t) {
        return static_cast<double>(ULARGE_INTEGER{{t.dwLowDateTime, t.dwHighDateTime}}.QuadPart);
    };
    return (ticks(now) - ticks(created)) / 1e7;
}

// The system time moves in clock interrupts: a reading may be one of them old.
constexpr double SystemTimeStep = 0.05;
// What two double readings of one counter interval may differ by.
constexpr double Rounding = 1e-6;

TEST(GraphSeconds, CountsFromTheLibraryStart) {
    const double seconds = GraphSeconds();
    const double process = SecondsSinceProcessStart();
    EXPECT_GT(seconds, 0.0);
    EXPECT_LE(seconds, process + SystemTimeStep) << "counted from before the process began";
}

// Readings of GraphSeconds around readings of the counter, and inside them:
// the intervals nest as they would on one clock, to within rounding.
TEST(GraphSeconds, RunsOnThePerformanceCounter) {
    const double outerStart = GraphSeconds();
    const double counterStart = CounterSeconds();
    const double innerStart = GraphSeconds();
    Sleep(50);
    const double innerEnd = GraphSeconds();
    const double counterEnd = CounterSeconds();
    const double outerEnd = GraphSeconds();
    EXPECT_GE(outerEnd - outerStart + Rounding, counterEnd - counterStart);
    EXPECT_LE(innerEnd - innerStart - Rounding, counterEnd - counterStart);
}

TEST(GraphSeconds, NeverDecreases) {
    double previous = GraphSeconds();
    for (int i = 0; i < 200000; ++i) {
        const double now = GraphSeconds();
        ASSERT_GE(now, previous) << "reading " << i;
        previous = now;
    }
}

} // namespace
