// The window the library makes before main, its end when closed from outside,
// and a start-up whose window thread cannot be made.
#include "RealInput.h"
#include "TestSupport.h"
#include "Keyboard.h"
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

TEST_F(ClosedWindow, WindowThreadEndsAndReleasesTheBuffer) {
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(GraphState.BufferDC, nullptr);
    DWORD result = 1;
    GetExitCodeThread(GraphState.ThreadHandle, &result);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(GraphWidth(), 0);
    EXPECT_EQ(GraphHeight(), 0);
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
    {
        FullAddressSpace full;
        ASSERT_EQ(CreateThread(nullptr, 0, DoNothing, nullptr, 0, nullptr), nullptr)
            << "a thread can still be made";
        SetEvent(attempt.go);
        returned = WaitForSingleObject(attempt.done, 5000) == WAIT_OBJECT_0;
    }
    ASSERT_TRUE(returned) << "GraphStart hangs when its thread cannot be made";
    EXPECT_FALSE(attempt.started);
    EXPECT_EQ(GraphState.ThreadHandle, nullptr);
    EXPECT_EQ(GraphState.WindowHandle, nullptr);
    EXPECT_EQ(GraphWidth(), 0);
    EXPECT_FALSE(ShowGraph());
    DrawLine(0, 0, 10, 10);
    EXPECT_TRUE(graphtest::WaitForKeyReturnsWithin(5000))
        << "WaitForKey blocks with no window thread";
}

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
