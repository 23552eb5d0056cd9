// The shown window: what a paint puts on screen, and which real keys end
// WaitForKey. Keys go to the foreground window, so these tests hold the
// display to themselves.
#include "RealInput.h"
#include "TestSupport.h"

#include <string>
#include <vector>

namespace {

using graphtest::BufferPixels;
using graphtest::KeyWaiter;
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

class KeyWait : public ::testing::Test {
  protected:
    void SetUp() override {
        // The wait that the proving key satisfies is used up before the test begins.
        ASSERT_TRUE(graphtest::ShowUntilKeysArrive())
            << "the window did not become foreground, or no key reaches it; "
            << graphtest::FocusReport();
        ASSERT_TRUE(KeyWaiter().Returned(5000)) << "a key reached the window but set no signal";
    }
};

TEST_F(KeyWait, KeyPressedBeforeTheWaitEndsItAtOnce) {
    Press('A');
    ASSERT_TRUE(LastKeyBecomes('A', false, 5000)) << "the key never reached the window";

    EXPECT_TRUE(KeyWaiter().Returned(5000));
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

class KeyDuringWait : public KeyWait, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyDuringWait, EndsTheWaitOnlyForAPlainKey) {
    const KeyCase& c = GetParam();
    KeyWaiter waiter;
    ASSERT_FALSE(waiter.Returned(300)) << "WaitForKey returned with no key";
    for (const auto& [key, down] : c.keys)
        SendKeyOrFail(key, down);
    if (c.endsWait) {
        EXPECT_TRUE(waiter.Returned(5000));
        return;
    }
    EXPECT_FALSE(waiter.Returned(500));
    for (const auto& [key, down] : c.after)
        SendKeyOrFail(key, down);
    // The keys did reach the window: a plain key after them still ends the wait.
    // A lone Alt may leave the window in menu mode, which takes the next key.
    bool returned = false;
    for (int attempt = 0; attempt < 3 && !returned; ++attempt) {
        Press(VK_SHIFT);
        returned = waiter.Returned(2000);
    }
    EXPECT_TRUE(returned) << "plain keys after the system key were lost";
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyDuringWait, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyWait, ClosingTheWindowEndsTheWait) {
    KeyWaiter waiter;
    ASSERT_FALSE(waiter.Returned(300)) << "WaitForKey returned with no key";
    PostMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waiter.Returned(5000));
}

} // namespace
