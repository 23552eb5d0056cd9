// Runs the stress scenario again and again: each run must end by itself with
// exit code 0 within its time limit.
#include "TestSupport.h"

#include <string>

namespace {

constexpr int Runs = 20;
// Under Wine on a bare X server a resize of a shown window costs 5-9 ms and
// closing a shown window stalls for about 2 s (the platform waits for a window
// manager that is not there), so each run resizes 100 times to keep twenty
// runs inside the test's time limit.
constexpr int ResizesPerRun = 100;
constexpr DWORD RunLimitMs = 20000;
constexpr ULONGLONG TotalLimitMs = 95000;

TEST(Stress, DrawingWhileResizingAndClosingEndsCleanly) {
    const ULONGLONG deadline = GetTickCount64() + TotalLimitMs;
    for (int run = 0; run < Runs; ++run) {
        // Alternate runs wait for the close, or draw on through it.
        std::string command = graphtest::BesideExecutable("robustness_stress_scenario.exe");
        command.insert(0, 1, '"');
        command.append("\" ").append(std::to_string(ResizesPerRun));
        command.append(run % 2 == 0 ? " wait" : " draw");
        ASSERT_LT(GetTickCount64(), deadline) << "only " << run << " runs within the time limit";
        const graphtest::ProcessResult result = graphtest::RunProcess(command, RunLimitMs);
        ASSERT_TRUE(result.started) << command;
        ASSERT_FALSE(result.timedOut) << "run " << run << " hung: " << command;
        ASSERT_EQ(result.exitCode, 0u) << "run " << run << ": " << command;
    }
}

TEST(Stress, DrawingThroughViewChangesLosesNoPixel) {
    std::string command = graphtest::BesideExecutable("robustness_stress_scenario.exe");
    command.insert(0, 1, '"');
    command.append("\" 200 view");
    const graphtest::ProcessResult result = graphtest::RunProcess(command, 60000);
    ASSERT_TRUE(result.started) << command;
    ASSERT_FALSE(result.timedOut) << "hung: " << command;
    // 7: the canvas changed size; 8: a pixel was lost.
    EXPECT_EQ(result.exitCode, 0u) << command;
}

// RefreshNow calls of new frames, each race its own process: every call
// returns, nothing crashes, and the handles stay flat.
struct RaceCase {
    const char* name;
    const char* event;
};

void PrintTo(const RaceCase& c, std::ostream* out) {
    *out << c.name;
}

class RefreshNowRace : public ::testing::TestWithParam<RaceCase> {};

constexpr int RacingRefreshes = 10000;

TEST_P(RefreshNowRace, ReturnsAndLeavesTheHandlesFlat) {
    std::string command = graphtest::BesideExecutable("robustness_stress_scenario.exe");
    command.insert(0, 1, '"');
    command.append("\" ").append(std::to_string(RacingRefreshes)).append(" race ");
    command.append(GetParam().event);
    const graphtest::ProcessResult result = graphtest::RunProcess(command, 90000);
    ASSERT_TRUE(result.started) << command;
    ASSERT_FALSE(result.timedOut) << "hung: " << command;
    // 4: the calls overran their time; 6: the racing thread did not end;
    // 10, 11: GDI or kernel handles leaked.
    EXPECT_EQ(result.exitCode, 0u) << command;
}

const RaceCase raceCases[] = {
    {"RacingCloseGraph", "closegraph"},   {"RacingAnOutsideClose", "close"},
    {"RacingAMinimize", "minimize"},      {"RacingAZoomChange", "zoom"},
    {"RacingADisplayModeChange", "mode"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefreshNowRace, ::testing::ValuesIn(raceCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
