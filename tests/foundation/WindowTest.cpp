// The window the library makes before main, its end however its thread ends,
// a start-up whose window thread cannot be made or ends at once, and program
// end with a window thread that is leaving or stuck.
#include "RealInput.h"
#include "TestSupport.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "Window.h"
#include "WindowThread.h"

#include <string>
#include <vector>

namespace {

using graphtest::BufferSize;

TEST(GraphWindow, IsAHiddenPopupOfTheGraphClass) {
    const HWND window = GraphState.WindowHandle;
    ASSERT_TRUE(IsWindow(window));
    char text[64]{};
    GetClassNameA(window, text, sizeof text);
    EXPECT_STREQ(text, "TGraphWindow");
    GetWindowTextA(window, text, sizeof text);
    EXPECT_STREQ(text, "Graph");

    const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    EXPECT_EQ(style & WS_POPUP, static_cast<DWORD>(WS_POPUP));
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_CHILD | WS_VISIBLE), 0u)
        << std::hex << style;
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    EXPECT_EQ(exStyle & WS_EX_APPWINDOW, static_cast<DWORD>(WS_EX_APPWINDOW));
    EXPECT_FALSE(IsWindowVisible(window));
    // Served by the library's thread, never by the program's.
    EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
}

TEST(GraphWindow, ClassNeverPaintsItsBackground) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    const auto atom =
        static_cast<ATOM>(GetClassInfoExA(GetModuleHandleA(nullptr), "TGraphWindow", &windowClass));
    EXPECT_EQ(atom, GraphState.ClassAtom);
    EXPECT_EQ(windowClass.lpfnWndProc, GraphWindowProc);
    EXPECT_EQ(windowClass.style, 0u);
    EXPECT_EQ(windowClass.hbrBackground, GetStockObject(BLACK_BRUSH));
}

TEST(GraphWindow, ClientIs640x480CentredInTheWorkArea) {
    const HWND window = GraphState.WindowHandle;
    RECT workArea{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    EXPECT_TRUE(EqualRect(&workArea, &GraphState.WorkArea));

    const std::optional<RECT> expected = WindowPlacement(GraphState.WorkArea, 640, 480);
    ASSERT_TRUE(expected.has_value());
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, expected->left);
    EXPECT_EQ(origin.y, expected->top);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    // A popup has no frame: the window rectangle is the client rectangle.
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_TRUE(EqualRect(&frame, &*expected));

    EXPECT_EQ(GraphWidth(), 640);
    EXPECT_EQ(GraphHeight(), 480);
    const SIZE buffer = BufferSize();
    EXPECT_EQ(buffer.cx, 640);
    EXPECT_EQ(buffer.cy, 480);
}

// Closed from outside, as a user or the system would close it.
class ClosedWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(IsWindow(window_));
        PostMessageA(window_, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForSingleObject(GraphState.ThreadHandle, 5000), WAIT_OBJECT_0)
            << "the window thread did not end";
    }
    const HWND window_ = GraphState.WindowHandle;
};

// What the buffer holds that only the library frees: its device context and
// the section, pen, brush and font selected into it.
struct BufferObjects {
    HDC dc;
    HGDIOBJ selected[4];
};

BufferObjects TakeBufferObjects() {
    BufferGuard guard;
    const HDC dc = GraphState.BufferDC;
    return {dc,
            {GetCurrentObject(dc, OBJ_BITMAP), GetCurrentObject(dc, OBJ_PEN),
             GetCurrentObject(dc, OBJ_BRUSH), GetCurrentObject(dc, OBJ_FONT)}};
}

struct ThreadEnd {
    const char* name;
    // Posted to the window from outside, as another process could.
    UINT message;
};

void PrintTo(const ThreadEnd& c, std::ostream* out) {
    *out << c.name;
}

// WM_QUIT ends the message loop without WM_DESTROY ever reaching the window.
const ThreadEnd threadEnds[] = {
    {"ClosedFromOutside", WM_CLOSE},
    {"QuitPostedFromOutside", WM_QUIT},
};

class WindowThreadEnd : public ::testing::TestWithParam<ThreadEnd> {};

TEST_P(WindowThreadEnd, FreesTheBufferAndForgetsTheWindow) {
    const HWND window = GraphState.WindowHandle;
    ASSERT_TRUE(IsWindow(window));
    // Objects of the library's own in the buffer.
    SetPenColor(0x0000FF);
    SetBrushColor(0x00FF00);
    SelectFont("Arial", 20, 400, false, false, false, 0);
    const BufferObjects objects = TakeBufferObjects();

    PostMessageA(window, GetParam().message, 0, 0);
    ASSERT_EQ(WaitForSingleObject(GraphState.ThreadHandle, 5000), WAIT_OBJECT_0)
        << "the window thread did not end";
    DWORD result = 1;
    GetExitCodeThread(GraphState.ThreadHandle, &result);
    EXPECT_EQ(result, 0u);

    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(GraphOpen());
    EXPECT_EQ(GraphState.WindowHandle, nullptr);
    EXPECT_EQ(GraphState.BufferDC, nullptr);
    EXPECT_EQ(GetObjectType(objects.dc), 0u) << "the buffer's device context is still there";
    for (const HGDIOBJ object : objects.selected)
        EXPECT_EQ(GetObjectType(object), 0u) << "an object of the buffer is still there";
    EXPECT_EQ(GraphWidth(), 0);
    EXPECT_EQ(ReadPixel(0, 0), GraphNoColor);
    const std::string path = graphtest::BesideExecutable("after-thread-end.bmp");
    EXPECT_FALSE(SaveGraph(path));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowThreadEnd, ::testing::ValuesIn(threadEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// The handle goes as the window is destroyed, not only once the thread leaves
// its loop: the system may give it to another window at any time after. The
// lock held here keeps the window thread inside WM_DESTROY, which releases
// the buffer after it has let go of the handle.
TEST(DestroyedWindow, ForgetsItsHandleBeforeTheThreadEnds) {
    const HWND window = GraphState.WindowHandle;
    ASSERT_TRUE(IsWindow(window));
    bool forgotten = false;
    {
        BufferGuard guard;
        PostMessageA(window, WM_CLOSE, 0, 0);
        const ULONGLONG start = GetTickCount64();
        while (!forgotten && GetTickCount64() - start < 5000) {
            forgotten = CurrentWindow() == nullptr;
            Sleep(1);
        }
        EXPECT_EQ(WaitForSingleObject(GraphState.ThreadHandle, 0), WAIT_TIMEOUT)
            << "the window thread ended while the buffer was locked";
    }
    EXPECT_TRUE(forgotten) << "the handle outlived the window's WM_DESTROY";
    ASSERT_EQ(WaitForSingleObject(GraphState.ThreadHandle, 5000), WAIT_OBJECT_0);
}

// With the handle gone, program end must still wait for the thread that is
// leaving: under Wine a thread still running when the process ends can take
// the process down. Held here in WM_DESTROY as above, the thread outlasts the
// stop's bound of 5 s, which the stop must spend waiting for it.
TEST(DestroyedWindow, ProgramEndStillWaitsForItsThread) {
    const HWND window = GraphState.WindowHandle;
    ASSERT_TRUE(IsWindow(window));
    BufferGuard guard;
    PostMessageA(window, WM_CLOSE, 0, 0);
    const ULONGLONG closed = GetTickCount64();
    while (CurrentWindow() && GetTickCount64() - closed < 5000)
        Sleep(1);
    ASSERT_EQ(CurrentWindow(), nullptr);
    const ULONGLONG start = GetTickCount64();
    GraphStop();
    EXPECT_GE(GetTickCount64() - start, 4000u) << "GraphStop did not wait for the window thread";
    EXPECT_EQ(WaitForSingleObject(GraphState.ThreadHandle, 0), WAIT_TIMEOUT);
}

TEST_F(ClosedWindow, LaterOperationsHaveNoEffect) {
    SetPenColor(0x0000FF);
    SetBrushColor(0x00FF00);
    SelectFont("Arial", 20, 400, false, false, false, 0);
    DrawPixel(1, 1, 0xFF0000);
    DrawLine(0, 0, 100, 100);
    DrawRectangle(10, 10, 50, 50);
    WriteText(10, 10, "text");
    Refresh();
    EXPECT_FALSE(ShowGraph());
    EXPECT_FALSE(PlaceWindow(GraphState.WorkArea, 640, 480));
    EXPECT_EQ(GraphState.BufferDC, nullptr);
    EXPECT_TRUE(graphtest::WaitForKeyReturnsWithin(5000)) << "WaitForKey blocks after the close";

    GraphStop();
    EXPECT_EQ(GraphState.WindowHandle, nullptr);
    // Once more with no window at all, as program end will.
    GraphStop();
    EXPECT_EQ(GraphState.WindowHandle, nullptr);
}

// Reserves every free block of the address space, so that no thread stack can
// be made while it lives.
class FullAddressSpace {
  public:
    FullAddressSpace() {
        blocks_.reserve(1 << 16);
        for (SIZE_T size = SIZE_T{1} << 30; size >= 0x10000; size /= 2) {
            while (void* block = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS))
                blocks_.push_back(block);
        }
    }
    ~FullAddressSpace() {
        for (void* block : blocks_)
            VirtualFree(block, 0, MEM_RELEASE);
    }
    FullAddressSpace(const FullAddressSpace&) = delete;
    FullAddressSpace& operator=(const FullAddressSpace&) = delete;

  private:
    std::vector<void*> blocks_;
};

DWORD WINAPI DoNothing(LPVOID) {
    return 0;
}

// A GraphStart run on a thread made beforehand, when it is told to, so that a
// start-up that hangs fails the test instead of blocking it.
struct StartAttempt {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool started = true;
};

// The handle the system gives out next. Wine gives the lowest free one, so the
// same one comes back after a start only if the start closed all it opened.
HANDLE NextHandle() {
    const HANDLE probe = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(probe);
    return probe;
}

DWORD WINAPI StartWhenTold(LPVOID parameter) {
    auto* attempt = static_cast<StartAttempt*>(parameter);
    WaitForSingleObject(attempt->go, INFINITE);
    attempt->started = GraphStart();
    SetEvent(attempt->done);
    return 0;
}

TEST(StartUp, WithoutAWindowThreadReturnsFalseAndLeavesNoWindow) {
    if (sizeof(void*) > 4)
        GTEST_SKIP() << "filling a 64-bit address space takes Wine half a minute and gigabytes";
    // Take down the window made before main, so that only the failed start counts.
    PostMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(GraphState.ThreadHandle, 5000), WAIT_OBJECT_0);
    GraphStop();

    static StartAttempt attempt; // outlives a start that never returns
    CloseHandle(CreateThread(nullptr, 0, StartWhenTold, &attempt, 0, nullptr));
    bool returned = false;
    HANDLE nextBefore = nullptr, nextAfter = nullptr;
    {
        FullAddressSpace full;
        ASSERT_EQ(CreateThread(nullptr, 0, DoNothing, nullptr, 0, nullptr), nullptr)
            << "a thread can still be made";
        nextBefore = NextHandle();
        SetEvent(attempt.go);
        returned = WaitForSingleObject(attempt.done, 5000) == WAIT_OBJECT_0;
        nextAfter = NextHandle();
    }
    ASSERT_TRUE(returned) << "GraphStart hangs when its thread cannot be made";
    EXPECT_FALSE(attempt.started);
    // The events it made are closed again: nothing could ever signal them.
    EXPECT_EQ(nextAfter, nextBefore) << "GraphStart left handles open";
    for (const HANDLE event :
         {GraphState.ReadyEvent, GraphState.KeyEvent, KeyQueueEvent(), ClickQueueEvent()})
        EXPECT_EQ(event, nullptr);
    EXPECT_EQ(GraphState.ThreadHandle, nullptr);
    EXPECT_EQ(GraphState.WindowHandle, nullptr);
    EXPECT_EQ(GraphWidth(), 0);
    EXPECT_FALSE(ShowGraph());
    DrawLine(0, 0, 10, 10);
    EXPECT_TRUE(graphtest::WaitForKeyReturnsWithin(5000))
        << "WaitForKey blocks with no window thread";
}

// Scenario programs for what must hold while the process starts or ends. Each
// exits with 0 when its checks held; a start or an end that hangs is cut off.
struct ProcessCase {
    const char* name;
    const char* program;
    const char* mode;
    const char* fault;
};

void PrintTo(const ProcessCase& c, std::ostream* out) {
    *out << c.name;
}

const ProcessCase processCases[] = {
    // A TLS callback ends the window thread before it runs: start-up before
    // main, and a later one, must give up on it and say so.
    {"StartUpWithAThreadThatEndsAtOnce", "foundation_thread_end_scenario.exe", "",
     "start-up waits for a window thread that has ended"},
    // The window thread waits for ever in a platform call at program end; the
    // stop gives up after its bound of 5 s.
    {"ProgramEndWithAStuckWindowThread", "foundation_scenario.exe", "stuck",
     "program end waits for a stuck window thread"},
};

class ProcessLifetime : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(ProcessLifetime, EndsWithItsChecksHeld) {
    const ProcessCase& c = GetParam();
    // Generous: Wine starts a process in about a second, and the stop's bound is 5 s.
    std::string commandLine = "\"";
    commandLine += graphtest::BesideExecutable(c.program);
    commandLine += "\" ";
    commandLine += c.mode;
    const graphtest::ProcessResult result = graphtest::RunProcess(commandLine, 30000);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << c.fault;
    EXPECT_EQ(result.exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessLifetime, ::testing::ValuesIn(processCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyMessageCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    BOOL keyDown;
    WORD repeatCount;
    WORD virtualKey;
    WORD scanCode;
};

void PrintTo(const KeyMessageCase& c, std::ostream* out) {
    *out << c.name;
}

// Key message bits as the platform sets them: repeat count in 0-15, scan code
// in 16-23, then the extended, context, previous-state and transition flags.
const KeyMessageCase keyMessageCases[] = {
    {"PressA", WM_KEYDOWN, 'A', 0x001E0001, -1, 1, 'A', 0x1E},
    {"ReleaseA", WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u), 0, 1, 'A', 0x1E},
    {"AutoRepeat", WM_KEYDOWN, 'A', 0x401E0005, -1, 5, 'A', 0x1E},
    {"ExtendedKeyRelease", WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC14D0001u), 0, 1, VK_RIGHT,
     0x4D},
    {"AllFlagBitsSet", WM_KEYDOWN, 0xFFFF0041u, static_cast<LPARAM>(0xFF1EFFFFu), -1, 0xFFFF, 'A',
     0x1E},
};

class KeyMessage : public ::testing::TestWithParam<KeyMessageCase> {};

TEST_P(KeyMessage, BecomesAKeyRecord) {
    const KeyMessageCase& c = GetParam();
    const KEY_EVENT_RECORD key = MakeKeyRecord(c.message, c.wParam, c.lParam);
    EXPECT_EQ(key.bKeyDown, c.keyDown);
    EXPECT_EQ(key.wRepeatCount, c.repeatCount);
    EXPECT_EQ(key.wVirtualKeyCode, c.virtualKey);
    EXPECT_EQ(key.wVirtualScanCode, c.scanCode);
    EXPECT_EQ(key.dwControlKeyState, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyMessage, ::testing::ValuesIn(keyMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
