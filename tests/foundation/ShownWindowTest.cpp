// The shown window: what a paint puts on screen, and which real keys end
// WaitForKey. Keys go to the foreground window, so these tests hold the
// display to themselves.
#include "RealInput.h"
#include "ShownWindow.h"
#include "TestSupport.h"

#include <string>
#include <vector>

namespace {

using graphtest::BufferPixels;
using graphtest::Flag;
using graphtest::Outside;
using graphtest::Pixels;
using graphtest::ReferenceDC;

void DrawStripes(HDC dc, int seed) {
    for (int x = 0; x < 640; x += 23) {
        const HBRUSH brush = CreateSolidBrush(RGB((x * 3 + seed * 70) & 0xFF, seed * 50, x & 0xFF));
        const RECT stripe{x, (x * seed) % 200, x + 23, 480 - (x % 150)};
        FillRect(dc, &stripe, brush);
        DeleteObject(brush);
    }
}

// What the window shows, read back through its own device context.
std::vector<std::uint32_t> WindowPixels() {
    ReferenceDC copy(640, 480);
    const HDC window = GetDC(GraphState.WindowHandle);
    BitBlt(copy.dc(), 0, 0, 640, 480, window, 0, 0, SRCCOPY);
    ReleaseDC(GraphState.WindowHandle, window);
    return Pixels(copy.dc());
}

::testing::AssertionResult Same(const std::vector<std::uint32_t>& actual,
                                const std::vector<std::uint32_t>& expected) {
    return graphtest::SamePixels(actual, expected, 640);
}

TEST(WindowPaint, ShowsTheBufferAndRepaintsOnlyOnRefresh) {
    const HWND window = GraphState.WindowHandle;
    graphtest::FreshBuffer();
    WithBuffer([](HDC buffer) { DrawStripes(buffer, 1); });
    const std::vector<std::uint32_t> first = BufferPixels();

    ASSERT_TRUE(ShowGraph());
    UpdateWindow(window);
    EXPECT_TRUE(Same(WindowPixels(), first)) << "the first paint after showing";

    WithBuffer([](HDC buffer) { DrawStripes(buffer, 2); });
    const std::vector<std::uint32_t> second = BufferPixels();
    ASSERT_FALSE(Same(first, second));
    UpdateWindow(window);
    EXPECT_TRUE(Same(WindowPixels(), first)) << "drawing reached the screen without Refresh";

    Refresh();
    UpdateWindow(window);
    EXPECT_TRUE(Same(WindowPixels(), second)) << "after Refresh";
}

void SendKeyOrFail(WORD virtualKey, bool down) {
    ASSERT_TRUE(graphtest::SendKey(virtualKey, down));
}

void Press(WORD virtualKey) {
    SendKeyOrFail(virtualKey, true);
    SendKeyOrFail(virtualKey, false);
}

bool LastKeyBecomes(WORD virtualKey, bool down, DWORD timeoutMs) {
    return graphtest::Becomes([=] { return graphtest::LastKeyWas(virtualKey, down); }, timeoutMs);
}

class KeyWait : public graphtest::ShownWindow {};

TEST_F(KeyWait, KeyPressedBeforeTheWaitEndsItAtOnce) {
    Press('A');
    ASSERT_TRUE(LastKeyBecomes('A', false, 5000)) << "the key never reached the window";

    EXPECT_TRUE(graphtest::WaitForKeyReturnsWithin(5000));
    EXPECT_EQ(WaitForSingleObject(GraphState.KeyEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the wait left the key signal set";
}

struct KeyCase {
    const char* name;
    std::vector<std::pair<WORD, bool>> keys; // virtual key, pressed
    bool endsWait;
    // Sent after a wait that did not end, before the plain key that must end it.
    std::vector<std::pair<WORD, bool>> after = {};
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

const KeyCase keyCases[] = {
    {"LetterA", {{'A', true}, {'A', false}}, true},
    {"ShiftAlone", {{VK_SHIFT, true}, {VK_SHIFT, false}}, true},
    {"ShiftDownOnly", {{VK_SHIFT, true}}, true},
    {"AltAlone", {{VK_MENU, true}, {VK_MENU, false}}, false},
    {"F10", {{VK_F10, true}, {VK_F10, false}}, false},
    // Letting Alt go after another key comes as a plain key release.
    {"LetterWhileAltHeld", {{VK_MENU, true}, {'A', true}, {'A', false}}, false, {{VK_MENU, false}}},
};

class KeyDuringWait : public KeyWait, public ::testing::WithParamInterface<KeyCase> {
  protected:
    Flag waitEnded_;
};

TEST_P(KeyDuringWait, EndsTheWaitOnlyForAPlainKey) {
    const KeyCase& c = GetParam();
    // Sent once the main thread may be waiting; the keys that must not end the
    // wait are all seen by the window before the plain key that must.
    Flag keysSent;
    Flag plainKeySent;
    const Outside keys([&] {
        Sleep(100);
        const std::uint64_t before = NewestKeySerial();
        keysSent.Set();
        for (const auto& [key, down] : c.keys)
            SendKeyOrFail(key, down);
        if (c.endsWait)
            return;
        // Every key message, a system key's too, has a serial number.
        if (!graphtest::Becomes([&] { return NewestKeySerial() >= before + c.keys.size(); }))
            return;
        for (const auto& [key, down] : c.after)
            SendKeyOrFail(key, down);
        plainKeySent.Set();
        // A lone Alt may leave the window in menu mode, which takes the next key.
        for (int attempt = 0; attempt < 3 && !waitEnded_.Wait(0); ++attempt) {
            Press(VK_SHIFT);
            waitEnded_.Wait(2000);
        }
    });
    const bool returned = graphtest::WaitForKeyReturnsWithin(10000);
    waitEnded_.Set();
    ASSERT_TRUE(returned) << (c.endsWait ? "the key did not end the wait"
                                         : "plain keys after the system key were lost");
    EXPECT_TRUE(keysSent.IsSet()) << "WaitForKey returned with no key";
    if (!c.endsWait) {
        EXPECT_TRUE(plainKeySent.IsSet()) << "the system key ended the wait";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyDuringWait, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyWait, ClosingTheWindowEndsTheWait) {
    const Outside close([] {
        Sleep(300);
        PostMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(graphtest::WaitForKeyReturnsWithin(10000));
    EXPECT_FALSE(GraphOpen()) << "WaitForKey returned before the window was closed";
}

} // namespace
