// The captured streams end to end: each case runs the capture scenario in a
// process of its own, which checks what its window shows and exits 0 when it
// is right; a case that hangs is ended and fails.
#include "TestSupport.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

using graphtest::BesideExecutable;
using graphtest::RunProcess;

// The command line that runs a scenario program beside this one in a mode.
std::string CommandLine(const char* program, const char* mode) {
    std::string line(1, '"');
    line += BesideExecutable(program);
    line += "\" ";
    line += mode;
    return line;
}

struct ScenarioCase {
    const char* name;
    const char* mode;
    DWORD timeoutMs;
};

// Program end gives GraphStop 5 s; the scenario's own start and checks come on top.
const ScenarioCase scenarioCases[] = {
    {"PrintfCoutPutsPutcharFwriteAndStderrAreDrawnInOrder", "order", 30000},
    {"SetFontColorRedThenPrintfDrawsErrorRedIn100Of100AndBufferedFputsToo", "red", 60000},
    {"AMebibyteThroughPrintfFinishesWithItsLastLineOnScreen", "mebibyte", 110000},
    {"QuietGapsBetweenCallsLargerThanThePipeNeverHang", "larger", 30000},
    {"ScanfAndCinReadTypedLinesWithThePromptOnScreenFirst", "reading", 30000},
    {"AThousandCaptureCyclesKeepThreadsAndHandlesFlat", "cycles", 110000},
    {"ReadsWhileTheWindowIsHiddenGiveEndOfFile", "hidden", 15000},
    {"OutputWhileAPictureIsTheTargetLandsOnTheCanvas", "picture", 30000},
    {"AProgramEndingWhileCapturedExitsZero", "end", 8000},
    {"AProgramEndingWhileAChildHoldsThePipeExitsZero", "child", 8000},
};

void PrintTo(const ScenarioCase& c, std::ostream* os) {
    *os << c.name;
}

class Captured : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(Captured, ExitsZero) {
    const ScenarioCase& c = GetParam();
    const auto result =
        RunProcess(CommandLine("console_capture_scenario.exe", c.mode), c.timeoutMs);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << "the scenario did not end";
    EXPECT_EQ(result.exitCode, 0u) << "the scenario's check number";
}

INSTANTIATE_TEST_SUITE_P(Cases, Captured, ::testing::ValuesIn(scenarioCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Captured, GivingTheStreamsBackGivesAConsoleProgramItsOutputBack) {
    const std::string path = BesideExecutable("console_back.txt");
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                    CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = file;
    startup.hStdError = file;
    PROCESS_INFORMATION process{};
    std::string line = CommandLine("console_capture_console.exe", "console");
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(file);
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process.hProcess, 99);
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(ended);
    EXPECT_EQ(code, 0u);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Given back in the text mode it had, the line ends in CR LF.
    EXPECT_EQ(text.str(), "back on the console\r\n")
        << "the console got what it should not, or not all";
}

} // namespace
