// Keys and the mouse as a program reads them: real input sent with SendInput
// to the shown window, which the platform delivers as it delivers typing and
// pointing, and messages sent straight to the window for what real input
// cannot make (full queues, a repeat count, a lost capture). Input goes to the
// foreground window, so these tests hold the display to themselves.
#include "RealInput.h"
#include "ShownWindow.h"
#include "TestSupport.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using graphtest::AtPosition;
using graphtest::Becomes;
using graphtest::Button;
using graphtest::Flag;
using graphtest::LastKeyWas;
using graphtest::MoveTo;
using graphtest::Outside;
using graphtest::PointAt;
using graphtest::Send;

INPUT Key(WORD virtualKey, bool down) {
    return graphtest::KeyInput(virtualKey, down);
}

// The next press or click, without blocking the test when none comes.
std::optional<GraphKey> NextKey(DWORD timeoutMs = 5000) {
    // ReadKey waits for input while the window is shown, so it is called only once a press is
    // known to be there. A missing press then fails one test instead of hanging the run.
    if (!Becomes(KeyPressed, timeoutMs))
        return std::nullopt;
    return ReadKey();
}

std::optional<GraphClick> NextClick(DWORD timeoutMs = 5000) {
    if (!Becomes(MouseClicked, timeoutMs))
        return std::nullopt;
    return ReadClick();
}

// GetCapture answers only for the calling thread, and the graph window belongs to a thread of its
// own, so that thread's state is asked for instead. The zeroed struct makes a failed call read as
// no capture.
HWND CaptureWindow() {
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless the size is filled in first.
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(GraphState.WindowHandle, nullptr), &info);
    return info.hwndCapture;
}

class ShownInput : public graphtest::ShownWindow {};

// Six key patterns repeat until 200 presses are expected. A round of six gives seven presses,
// because the shifted letter counts twice: 28 rounds make 196, then a letter, Shift with a letter,
// and a digit make 200.
TEST_F(ShownInput, ABurstOf200PressesArrivesCompleteAndInOrder) {
    std::vector<INPUT> inputs;
    std::vector<GraphKey> expected;
    // Adds both the down and the up event but one expectation, since a release is not a press for
    // ReadKey.
    const auto press = [&](WORD key, char character) {
        inputs.push_back(Key(key, true));
        inputs.push_back(Key(key, false));
        expected.push_back({key, character});
    };
    for (int i = 0; expected.size() < 200; ++i) {
        const WORD letter = static_cast<WORD>('A' + i % 26);
        switch (i % 6) {
        case 0:
            press(letter, static_cast<char>(std::tolower(letter)));
            break;
        case 1:
            // Shift is a press of its own.
            if (expected.size() + 2 > 200) {
                // Shift and its letter need two places. With 199 already expected only one is
                // left, so the plain letter is typed to end on exactly 200.
                press(letter, static_cast<char>(std::tolower(letter)));
                break;
            }
            inputs.push_back(Key(VK_SHIFT, true));
            expected.push_back({KeyShift, 0});
            press(letter, static_cast<char>(letter));
            // The release adds nothing to expected, but without it every later letter would arrive
            // in upper case.
            inputs.push_back(Key(VK_SHIFT, false));
            break;
        case 2:
            press(static_cast<WORD>('0' + i % 10), static_cast<char>('0' + i % 10));
            break;
        case 3:
            // Arrow keys type nothing, so their character is 0.
            press(static_cast<WORD>(KeyLeft + i % 4), 0);
            break;
        case 4:
            press(KeyEscape, 27);
            break;
        default:
            press(KeyEnter, '\r');
            break;
        }
    }
    ASSERT_EQ(expected.size(), 200u);
    // The whole burst is sent before anything is read, so the queue has to hold whatever has
    // arrived by then without loss.
    ASSERT_TRUE(Send(inputs));

    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::optional<GraphKey> key = NextKey();
        ASSERT_TRUE(key.has_value()) << "only " << i << " of 200 presses arrived";
        EXPECT_EQ(key->Code, expected[i].Code) << "press " << i;
        EXPECT_EQ(key->Character, expected[i].Character) << "press " << i;
    }
    // The burst ends on round i = 170, a digit, so the last event is the release of '0' (170 % 10
    // = 0).
    const WORD last = inputs.back().ki.wVk;
    // Its last release seen, the window has queued every press it was sent.
    ASSERT_TRUE(Becomes([last] { return LastKeyWas(last, false); }));
    EXPECT_FALSE(KeyPressed()) << "a press more than was sent";
}

TEST_F(ShownInput, KeyPressedTellsWhetherAPressWaits) {
    EXPECT_FALSE(KeyPressed()) << "before any key";
    // A key held down repeats: every repeat is a press of its own.
    ASSERT_TRUE(Send({Key('C', true), Key('C', true), Key('C', false)}));
    ASSERT_TRUE(Becomes(KeyPressed)) << "the press never arrived";
    // Only after the release has been handled are both presses sure to be queued; the wait above
    // proves just the first.
    ASSERT_TRUE(Becomes([] { return LastKeyWas('C', false); }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(KeyPressed()) << "press " << i;
        EXPECT_EQ(ReadKey().Code, 'C');
    }
    EXPECT_FALSE(KeyPressed()) << "the presses were read, and a release is none";
}

TEST_F(ShownInput, WaitForKeyDropsThePressThatEndedIt) {
    Flag sent;
    // The key comes from a second thread because this one is blocked in the wait. The pause lets
    // the wait begin before the key is sent.
    const Outside typist([&] {
        Sleep(100);
        // Set before the key is sent: the other way round, the wait could end on the key while the
        // flag still read false.
        sent.Set();
        Send({Key('A', true), Key('A', false)});
    });
    ASSERT_TRUE(graphtest::WaitForKeyReturnsWithin(5000));
    EXPECT_TRUE(sent.IsSet()) << "WaitForKey returned with no key";
    // Waiting for the release of A keeps its events apart from those of B, so a leftover A would
    // have to show up in the next read.
    ASSERT_TRUE(Becomes([] { return LastKeyWas('A', false); }));
    ASSERT_TRUE(Send({Key('B', true), Key('B', false)}));
    const std::optional<GraphKey> key = NextKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->Code, 'B') << "ReadKey gave the key that had ended WaitForKey";
    ASSERT_TRUE(Becomes([] { return LastKeyWas('B', false); }));
    EXPECT_FALSE(KeyPressed());
}

TEST_F(ShownInput, KeyHeldFollowsPressAndRelease) {
    EXPECT_FALSE(KeyHeld('A'));
    ASSERT_TRUE(Send({Key('A', true)}));
    // Sending returns before the window has handled the key, so the state is polled rather than
    // read once.
    EXPECT_TRUE(Becomes([] { return KeyHeld('A'); })) << "held while down";
    ASSERT_TRUE(Send({Key('A', false)}));
    EXPECT_TRUE(Becomes([] { return !KeyHeld('A'); })) << "still held after its release";
}

TEST_F(ShownInput, AKeyReleasedWhileAltIsDownIsNoLongerHeld) {
    // A goes down before Alt, so its press is an ordinary key message and only its release arrives
    // as a system key.
    ASSERT_TRUE(Send({Key('A', true)}));
    ASSERT_TRUE(Becomes([] { return KeyHeld('A'); }));
    ASSERT_TRUE(Send({Key(VK_MENU, true)}));
    EXPECT_TRUE(Becomes([] { return KeyHeld(VK_MENU); })) << "Alt, a system key, is held too";
    // With Alt down the release comes as a system key.
    ASSERT_TRUE(Send({Key('A', false)}));
    EXPECT_TRUE(Becomes([] { return !KeyHeld('A'); })) << "A released under Alt is still held";
    ASSERT_TRUE(Send({Key(VK_MENU, false)}));
    EXPECT_TRUE(Becomes([] { return !KeyHeld(VK_MENU); }));
    // A was pressed before Alt and so is queued. If it is missing, the empty GraphKey makes the
    // comparison fail instead of reading an empty optional.
    EXPECT_EQ(NextKey(0).value_or(GraphKey{}).Code, 'A');
    EXPECT_FALSE(KeyPressed()) << "a system key reached ReadKey";
}

// A window of the test's own that takes the foreground and with it the focus.
class OtherWindow {
  public:
    // The window is created hidden and takes nothing until TakeFocus. Its class stays registered
    // for the process, and the window belongs to the constructing thread, which must also be the
    // one to destroy it.
    OtherWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "InputTestOther";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, "InputTestOther", "other", WS_POPUP, 0, 0, 100, 100, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    }
    ~OtherWindow() { DestroyWindow(window_); }
    // A copy would destroy the same window handle a second time.
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    // False when the window could not be created or the system refused it the foreground; the test
    // cannot go on in either case.
    bool TakeFocus() {
        ShowWindow(window_, SW_SHOW);
        return window_ && SetForegroundWindow(window_);
    }

  private:
    HWND window_ = nullptr;
};

TEST_F(ShownInput, LosingTheFocusReleasesKeysAndButtons) {
    // The pointer has to be over the window first, or the button press would go to whatever lies
    // beneath it.
    ASSERT_TRUE(PointAt(200, 200));
    ASSERT_TRUE(Send({Key('B', true), Button(MouseLeft, true)}));
    ASSERT_TRUE(Becomes([] { return KeyHeld('B') && MouseButtonHeld(MouseLeft); }));
    EXPECT_EQ(CaptureWindow(), GraphState.WindowHandle) << "a held button captures the mouse";

    OtherWindow other;
    ASSERT_TRUE(other.TakeFocus());
    EXPECT_TRUE(Becomes([] { return !KeyHeld('B'); })) << "a key held at the focus loss";
    EXPECT_TRUE(Becomes([] { return !MouseButtonHeld(MouseLeft); }))
        << "a button held at the focus loss";
    EXPECT_TRUE(Becomes([] { return CaptureWindow() == nullptr; })) << "the capture is kept";
    // The system still counts the key and the button as down, whatever the graph window now
    // reports. Releasing them here keeps them from leaking into the next test.
    EXPECT_TRUE(Send({Key('B', false), Button(MouseLeft, false)}));
}

TEST_F(ShownInput, ClicksOfEachButtonArriveWithTheirPositions) {
    // Points near one corner, in the middle and on the last pixel of a 640 by 480 client area,
    // each with a different button.
    const GraphClick clicks[] = {
        {10, 20, MouseLeft}, {320, 240, MouseRight}, {639, 479, MouseMiddle}};
    // Every click is made before one is read, so position and button must be stored with each
    // click and not taken from the pointer at reading time.
    for (const GraphClick& click : clicks) {
        ASSERT_TRUE(PointAt(click.X, click.Y)) << click.X << ", " << click.Y;
        ASSERT_TRUE(Send({Button(click.Button, true), Button(click.Button, false)}));
    }
    for (const GraphClick& want : clicks) {
        const std::optional<GraphClick> click = NextClick();
        ASSERT_TRUE(click.has_value()) << "no click of button " << want.Button;
        EXPECT_EQ(click->X, want.X) << "button " << want.Button;
        EXPECT_EQ(click->Y, want.Y) << "button " << want.Button;
        EXPECT_EQ(click->Button, want.Button);
    }
    // The last release seen, the window has queued every press it was sent.
    ASSERT_TRUE(Becomes([] { return !MouseButtonHeld(MouseMiddle); }));
    EXPECT_FALSE(MouseClicked()) << "a click more than was made";
    EXPECT_TRUE(AtPosition(639, 479));
    for (const std::int32_t button : {MouseLeft, MouseRight, MouseMiddle})
        EXPECT_FALSE(MouseButtonHeld(button)) << button;
}

TEST_F(ShownInput, MousePositionFollowsTheMoves) {
    for (const GraphPoint point : {GraphPoint{100, 50}, GraphPoint{500, 400}, GraphPoint{0, 0}}) {
        ASSERT_TRUE(Send({MoveTo(point.X, point.Y)}));
        // A lambda that captures the point by value is polled, since the move reaches the window
        // some time after it was sent.
        EXPECT_TRUE(Becomes([point] { return AtPosition(point.X, point.Y); }))
            << point.X << ", " << point.Y << " became " << MouseX() << ", " << MouseY();
    }
    EXPECT_FALSE(MouseClicked()) << "a move is no click";
}

TEST_F(ShownInput, AButtonReleasedOutsideTheWindowIsNoLongerHeld) {
    ASSERT_TRUE(PointAt(300, 200));
    ASSERT_TRUE(Send({Button(MouseLeft, true)}));
    ASSERT_TRUE(Becomes([] { return MouseButtonHeld(MouseLeft); }));
    // Captured, the position follows the pointer out of the window.
    ASSERT_TRUE(Send({MoveTo(-40, 210)}));
    EXPECT_TRUE(Becomes([] { return AtPosition(-40, 210); }))
        << "the position became " << MouseX() << ", " << MouseY();
    // A press outside the window while captured is no click.
    ASSERT_TRUE(
        Send({Button(MouseRight, true), Button(MouseRight, false), Button(MouseLeft, false)}));
    EXPECT_TRUE(Becomes([] { return !MouseButtonHeld(MouseLeft); }))
        << "released outside the window, still held";
    EXPECT_FALSE(MouseButtonHeld(MouseRight));
    // The capture ends with the last button that is released, here the left one.
    EXPECT_TRUE(Becomes([] { return CaptureWindow() == nullptr; })) << "the capture is kept";

    // The click carries the place of the press, (300, 200), not the place of the release at (-40,
    // 210).
    const std::optional<GraphClick> click = NextClick();
    ASSERT_TRUE(click.has_value());
    EXPECT_EQ(click->X, 300);
    EXPECT_EQ(click->Y, 200);
    EXPECT_EQ(click->Button, MouseLeft);
    // The left release, sent last, was seen above: the right press was handled before it.
    EXPECT_FALSE(MouseClicked()) << "the press outside the window became a click";
}

// Messages sent straight to the window, as its thread receives them.
LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) {
    // SendMessage returns only after the window procedure has handled the message, so the tests
    // that use it can check results at once, without polling.
    return SendMessageA(GraphState.WindowHandle, message, wParam, lParam);
}

// The low 16 bits of a key message's lParam are its repeat count, here 1; the bits above hold the
// scan code.
constexpr LPARAM OnePress = 0x001E0001;

TEST(KeyQueue, AFullQueueDropsLaterPressesAndKeepsWorking) {
    // Relies on KeyQueueSize being below 300, so that the last presses find the queue full.
    for (int i = 0; i < 300; ++i)
        Message(WM_KEYDOWN, 'A' + i % 26, OnePress);
    for (int i = 0; i < KeyQueueSize; ++i) {
        ASSERT_TRUE(KeyPressed()) << "only " << i << " presses were kept";
        ASSERT_EQ(ReadKey().Code, 'A' + i % 26) << "press " << i;
    }
    EXPECT_FALSE(KeyPressed()) << "more than " << KeyQueueSize << " presses were kept";
    // 299 % 26 is 13, so this is 'N'. No release was sent, so it counts as held whether or not its
    // last press found room.
    EXPECT_TRUE(KeyHeld('A' + 299 % 26));

    EXPECT_TRUE(graphtest::WaitForKeyReturnsWithin(5000)) << "the key signal was lost";
    // Every kept press has been read, so there is room again and 'Z' must be the next one out.
    Message(WM_KEYDOWN, 'Z', OnePress);
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey().Code, 'Z');
}

TEST(KeyQueue, ARepeatCountIsThatManyPresses) {
    // The low word is 3: one message that stands for three presses.
    Message(WM_KEYDOWN, 'R', 0x001E0003);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NextKey(0).value_or(GraphKey{}).Code, 'R') << "press " << i;
    EXPECT_FALSE(KeyPressed());
    // The largest count fills the queue and no more.
    Message(WM_KEYDOWN, 'R', 0x001EFFFF);
    int presses = 0;
    // NextKey(0) gives nothing once the queue is empty, which ends the count. A count of 65535
    // must still leave no more than KeyQueueSize presses.
    while (NextKey(0))
        ++presses;
    EXPECT_EQ(presses, KeyQueueSize);
}

// ReadKey returns code 0 when a closed window has no press left, so a queued key with that code
// could not be told from the end of input.
TEST(KeyQueue, AKeyWithCodeZeroIsNeitherQueuedNorHeld) {
    Message(WM_KEYDOWN, 0, OnePress);
    Message(WM_SYSKEYDOWN, 0, OnePress);
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(KeyHeld(0));
}

LPARAM At(int x, int y) {
    // x goes in the low word and y in the high word: At(7, 8) is 0x00080007. Cutting x to 16 bits
    // first keeps a negative one out of y, so At(-1, 0) is 0x0000FFFF.
    return static_cast<LPARAM>(static_cast<std::uint16_t>(x) | static_cast<std::uint32_t>(y) << 16);
}

TEST(ClickQueue, AFullQueueDropsLaterClicksAndKeepsWorking) {
    for (int i = 0; i < 300; ++i) {
        Message(WM_LBUTTONDOWN, MK_LBUTTON, At(i, i % 480));
        Message(WM_LBUTTONUP, 0, At(i, i % 480));
    }
    for (int i = 0; i < ClickQueueSize; ++i) {
        const std::optional<GraphClick> click = NextClick(0);
        ASSERT_TRUE(click.has_value()) << "only " << i << " clicks were kept";
        ASSERT_EQ(click->X, i);
        ASSERT_EQ(click->Y, i % 480);
    }
    EXPECT_FALSE(MouseClicked()) << "more than " << ClickQueueSize << " clicks were kept";
    // The position follows every message, also those whose click was dropped: the last was i =
    // 299, and 299 % 480 is 299.
    EXPECT_TRUE(AtPosition(299, 299));

    Message(WM_RBUTTONDOWN, MK_RBUTTON, At(7, 8));
    EXPECT_TRUE(MouseButtonHeld(MouseRight));
    Message(WM_RBUTTONUP, 0, At(7, 8));
    const std::optional<GraphClick> click = NextClick(0);
    ASSERT_TRUE(click.has_value());
    EXPECT_EQ(click->Button, MouseRight);
}

TEST(ClickQueue, OnlyPressesInsideTheClientAreaAreClicks) {
    const int width = GraphWidth(), height = GraphHeight();
    // A closed window has width 0, which would leave no inside pixel to press below.
    ASSERT_GT(width, 0);
    // One step past each edge: width and height themselves already lie outside, as the last pixel
    // is (width - 1, height - 1).
    for (const LPARAM outside : {At(-1, 0), At(0, -1), At(width, 0), At(0, height)}) {
        Message(WM_MBUTTONDOWN, MK_MBUTTON, outside);
        Message(WM_MBUTTONUP, 0, outside);
    }
    EXPECT_FALSE(MouseClicked());
    Message(WM_MBUTTONDOWN, MK_MBUTTON, At(width - 1, height - 1));
    Message(WM_MBUTTONUP, 0, At(width - 1, height - 1));
    const std::optional<GraphClick> click = NextClick(0);
    ASSERT_TRUE(click.has_value());
    EXPECT_EQ(click->X, width - 1);
    EXPECT_EQ(click->Y, height - 1);
    EXPECT_EQ(click->Button, MouseMiddle);
}

TEST(ClickQueue, LosingTheCaptureReleasesEveryButton) {
    Message(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    Message(WM_MBUTTONDOWN, MK_LBUTTON | MK_MBUTTON, At(5, 5));
    ASSERT_TRUE(MouseButtonHeld(MouseLeft) && MouseButtonHeld(MouseMiddle));
    // lParam names the window that gains the capture, here one that is not the graph window. No
    // button-up message is sent, so this message alone must clear both buttons.
    Message(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(GetDesktopWindow()));
    EXPECT_FALSE(MouseButtonHeld(MouseLeft));
    EXPECT_FALSE(MouseButtonHeld(MouseMiddle));
}

// The window has no title bar: Alt+F4 is how a user closes it, and the
// program sees the close that any other way of closing gives.
TEST_F(ShownInput, AltF4ClosesTheWindow) {
    ASSERT_TRUE(
        Send({Key(VK_MENU, true), Key(VK_F4, true), Key(VK_F4, false), Key(VK_MENU, false)}));
    // The thread handle is signalled when the window's thread ends, so the checks below see the
    // final state and not a close in progress.
    ASSERT_EQ(WaitForSingleObject(GraphState.ThreadHandle, 5000), WAIT_OBJECT_0)
        << "the window thread did not end";
    EXPECT_FALSE(GraphOpen());
    EXPECT_EQ(GraphWidth(), 0);
    EXPECT_EQ(ReadKey().Code, 0) << "F4 under Alt is a system key, not a press";
    // Button -1 marks the empty click that a closed window returns when none is queued.
    EXPECT_EQ(ReadClick().Button, -1);
    EXPECT_TRUE(graphtest::WaitForKeyReturnsWithin(5000));
}

TEST(ClosedWindow, PressesAndClicksQueuedBeforeTheCloseAreStillRead) {
    Message(WM_KEYDOWN, 'Q', OnePress);
    Message(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 6));
    Message(WM_LBUTTONUP, 0, At(5, 6));
    Message(WM_CLOSE, 0, 0);
    // Both queues have to outlive the window and its thread, since the reads below start only
    // after the thread has ended.
    ASSERT_EQ(WaitForSingleObject(GraphState.ThreadHandle, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(GraphOpen());
    EXPECT_EQ(ReadKey().Code, 'Q');
    // The second read finds the queue empty and returns code 0 instead of waiting for a key that
    // cannot come.
    EXPECT_EQ(ReadKey().Code, 0);
    const GraphClick click = ReadClick();
    EXPECT_EQ(click.X, 5);
    EXPECT_EQ(click.Y, 6);
    EXPECT_EQ(click.Button, MouseLeft);
    EXPECT_EQ(ReadClick().Button, -1);
}

} // namespace
