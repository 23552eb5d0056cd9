/*
 * Checks the display-mode request and the sequence that applies it, both as table-driven
 * GoogleTest cases. The first suite compares a built request byte for byte with an expected
 * record. The second passes RecordingChange to ApplyDisplayMode, with preset answers for the trial
 * and the change, then compares the recorded calls with the expected flags. Those answers and the
 * call list are shared state, so they are set anew before each case.
 */
#include "RecordingChange.h"
#include "TestSupport.h"

#include <cstring>
#include <vector>

namespace {

using namespace displaytest;

// --- The request record -----------------------------------------------------

struct RequestCase {
    const char* name;
    std::int32_t width, height;
    std::uint8_t bits;
    // 0x180000 marks width and height as set; 0x1C0000 adds the colour depth. A depth of 0 must
    // leave its field unmarked, so the current depth stays.
    DWORD fields;
};

const RequestCase requestCases[] = {
    {"KeepDepth", 640, 480, 0, 0x180000},
    {"SixteenBits", 800, 600, 16, 0x1C0000},
    {"ThirtyTwoBits", 1920, 1080, 32, 0x1C0000},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes.
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

class Request : public ::testing::TestWithParam<RequestCase> {};

TEST_P(Request, SetsOnlySizeFieldsAndDepth) {
    const RequestCase& c = GetParam();
    const DEVMODEA request = DisplayModeRequest(c.width, c.height, c.bits);
    static_assert(sizeof(DEVMODEA) == 156);

    DEVMODEA expected{};
    expected.dmSize = sizeof(DEVMODEA);
    expected.dmFields = c.fields;
    expected.dmBitsPerPel = c.bits;
    expected.dmPelsWidth = static_cast<DWORD>(c.width);
    expected.dmPelsHeight = static_cast<DWORD>(c.height);
    EXPECT_EQ(request.dmSize, 156);
    EXPECT_EQ(request.dmFields, c.fields);
    EXPECT_EQ(request.dmBitsPerPel, c.bits);
    // Comparing the whole record also catches a stray value in a field that the checks above do
    // not name.
    EXPECT_EQ(std::memcmp(&request, &expected, sizeof request), 0) << "other fields are not zero";
}

INSTANTIATE_TEST_SUITE_P(Cases, Request, ::testing::ValuesIn(requestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Trial before change ----------------------------------------------------

struct ApplyCase {
    const char* name;
    LONG trial, change;
    // The expected calls in order; a refused trial must leave Trial alone in the list.
    std::vector<DWORD> flags;
    bool result;
};

// The three refused trials keep a successful change answer, so going on to the change would show
// in both the flags and the result. DISP_CHANGE_RESTART is positive, unlike the other failures, so
// testing for negative codes alone would miss it.
const ApplyCase applyCases[] = {
    {"BothAccepted", DISP_CHANGE_SUCCESSFUL, DISP_CHANGE_SUCCESSFUL, {Trial, Change}, true},
    {"TrialRefusedNoChange", DISP_CHANGE_BADMODE, DISP_CHANGE_SUCCESSFUL, {Trial}, false},
    {"TrialFailedNoChange", DISP_CHANGE_FAILED, DISP_CHANGE_SUCCESSFUL, {Trial}, false},
    {"TrialNeedsRestartNoChange", DISP_CHANGE_RESTART, DISP_CHANGE_SUCCESSFUL, {Trial}, false},
    {"ChangeFails", DISP_CHANGE_SUCCESSFUL, DISP_CHANGE_FAILED, {Trial, Change}, false},
};

void PrintTo(const ApplyCase& c, std::ostream* out) {
    *out << c.name;
}

class Apply : public ::testing::TestWithParam<ApplyCase> {
  protected:
    void SetUp() override {
        // Calls left from an earlier case would otherwise be counted in this one.
        calls.clear();
        trialAnswer = GetParam().trial;
        changeAnswer = GetParam().change;
    }
};

TEST_P(Apply, TriesFirstAndChangesOnlyAfterAcceptedTrial) {
    const ApplyCase& c = GetParam();
    DEVMODEA request = DisplayModeRequest(640, 480, 0);
    EXPECT_EQ(ApplyDisplayMode(request, RecordingChange), c.result);
    std::vector<DWORD> flags;
    for (const DisplayCall& call : calls) {
        flags.push_back(call.flags);
        EXPECT_TRUE(call.hasRequest);
        EXPECT_EQ(call.width, 640u);
        EXPECT_EQ(call.height, 480u);
        EXPECT_EQ(call.fields, 0x180000u);
    }
    EXPECT_EQ(flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(Cases, Apply, ::testing::ValuesIn(applyCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
