// The pure parts behind the keyboard and the mouse (bounded queue, held table,
// key record, mouse message fields), the queue between the two threads, and
// the reads when the window goes away while they wait.
#include "TestSupport.h"
#include "InputQueue.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "WindowThread.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(BoundedQueue, KeepsOrderAcrossTheWrapAndRefusesWhenFull) {
    BoundedQueue<int, 4> queue;
    EXPECT_FALSE(queue.Pop().has_value());
    // Start part-way in, so that filling it wraps around the end of its storage.
    ASSERT_TRUE(queue.Push(-1));
    ASSERT_TRUE(queue.Push(-2));
    ASSERT_EQ(queue.Pop(), -1);
    ASSERT_EQ(queue.Pop(), -2);
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(queue.Push(i));
    EXPECT_FALSE(queue.Push(5)) << "a full queue took one more";
    EXPECT_EQ(queue.Size(), 4u);

    std::vector<int> popped;
    while (std::optional<int> item = queue.Pop())
        popped.push_back(*item);
    EXPECT_EQ(popped, (std::vector<int>{1, 2, 3, 4})) << "the refused item replaced one";
    EXPECT_TRUE(queue.Empty());

    ASSERT_TRUE(queue.Push(6));
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    ASSERT_TRUE(queue.Push(7));
    EXPECT_EQ(queue.Pop(), 7);
}

TEST(HeldTable, OnlyCodesInsideItsRangeAreEverHeld) {
    HeldTable<4> table;
    for (std::int64_t code = 0; code < 4; ++code)
        table.Set(code, true);
    // Out of range: changes nothing, and reads nothing beside the table.
    for (const std::int64_t code :
         {std::int64_t{-1}, std::int64_t{4}, std::int64_t{256},
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        table.Set(code, false);
        EXPECT_FALSE(table.Held(code)) << code;
    }
    for (std::int64_t code = 0; code < 4; ++code)
        EXPECT_TRUE(table.Held(code)) << code;

    table.Set(2, false);
    EXPECT_FALSE(table.Held(2));
    EXPECT_TRUE(table.Any());
    table.Clear();
    EXPECT_FALSE(table.Any());
    EXPECT_FALSE(table.Held(0));
}

struct KeyRecordCase {
    const char* name;
    WORD virtualKey;
    WCHAR character;
    GraphKey expected;
};

void PrintTo(const KeyRecordCase& c, std::ostream* out) {
    *out << c.name;
}

const KeyRecordCase keyRecordCases[] = {
    {"LetterA", 'A', L'a', {'A', 'a'}},
    {"ShiftedA", 'A', L'A', {'A', 'A'}},
    {"Digit", '7', L'7', {'7', '7'}},
    {"ArrowHasNoCharacter", VK_LEFT, 0, {KeyLeft, 0}},
    {"Enter", VK_RETURN, L'\r', {KeyEnter, '\r'}},
    {"Escape", VK_ESCAPE, 27, {KeyEscape, 27}},
    // ToAscii gives a code page character in the low byte.
    {"CodePageCharacter", 0xDE, 0xE9, {0xDE, static_cast<char>(0xE9)}},
};

class KeyRecord : public ::testing::TestWithParam<KeyRecordCase> {};

TEST_P(KeyRecord, BecomesTheKeyThatReadKeyGives) {
    const KeyRecordCase& c = GetParam();
    KEY_EVENT_RECORD record{};
    record.bKeyDown = -1;
    record.wRepeatCount = 1;
    record.wVirtualKeyCode = c.virtualKey;
    record.uChar.UnicodeChar = c.character;
    const GraphKey key = KeyFromRecord(record);
    EXPECT_EQ(key.Code, c.expected.Code);
    EXPECT_EQ(key.Character, c.expected.Character);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyRecord, ::testing::ValuesIn(keyRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MouseMessage, NamesItsButtonAndWhetherItIsAPress) {
    const struct {
        UINT message;
        std::int32_t button;
        bool press;
    } cases[] = {
        {WM_LBUTTONDOWN, MouseLeft, true},   {WM_LBUTTONUP, MouseLeft, false},
        {WM_RBUTTONDOWN, MouseRight, true},  {WM_RBUTTONUP, MouseRight, false},
        {WM_MBUTTONDOWN, MouseMiddle, true}, {WM_MBUTTONUP, MouseMiddle, false},
        {WM_LBUTTONDBLCLK, -1, false},       {WM_XBUTTONDOWN, -1, false},
        {WM_MOUSEMOVE, -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ButtonOfMessage(c.message), c.button) << std::hex << c.message;
        EXPECT_EQ(IsButtonPress(c.message), c.press) << std::hex << c.message;
    }
}

TEST(MouseMessage, PointHalvesAreSigned) {
    const struct {
        std::uint32_t bits;
        GraphPoint point;
    } cases[] = {
        {0x00000000u, {0, 0}},
        {0x01DF027Fu, {639, 479}},
        {0xFFFEFFFFu, {-1, -2}},
        {0x80007FFFu, {32767, -32768}},
    };
    for (const auto& c : cases) {
        const GraphPoint point = PointOfMessage(static_cast<LPARAM>(c.bits));
        EXPECT_EQ(point.X, c.point.X) << std::hex << c.bits;
        EXPECT_EQ(point.Y, c.point.Y) << std::hex << c.bits;
    }
    if (sizeof(LPARAM) > 4) {
        // A 64-bit lParam's high half carries nothing.
        const GraphPoint point = PointOfMessage(static_cast<LPARAM>(~std::uint64_t{0xFFFF0000u}));
        EXPECT_EQ(point.X, -1);
        EXPECT_EQ(point.Y, 0);
    }
}

DWORD WINAPI EndAfterAWhile(LPVOID) {
    Sleep(300);
    return 0;
}

struct OwnThread {
    HANDLE h = CreateThread(nullptr, 0, EndAfterAWhile, nullptr, 0, nullptr);
    ~OwnThread() { CloseHandle(h); }
};

class Queue : public ::testing::Test {
  protected:
    void SetUp() override {
        queue_.NotEmpty = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(queue_.NotEmpty, nullptr);
    }
    void TearDown() override { CloseHandle(queue_.NotEmpty); }
    bool Signalled() const { return WaitForSingleObject(queue_.NotEmpty, 0) == WAIT_OBJECT_0; }
    InputQueue<int, 3> queue_;
};

TEST_F(Queue, ItsEventIsSetExactlyWhileItemsWait) {
    EXPECT_FALSE(Signalled());
    EXPECT_TRUE(queue_.Put(1));
    EXPECT_TRUE(queue_.Put(2));
    EXPECT_TRUE(queue_.Put(3));
    EXPECT_FALSE(queue_.Put(4)) << "a full queue took one more";
    EXPECT_TRUE(Signalled());
    EXPECT_EQ(queue_.Take(), 1);
    EXPECT_TRUE(Signalled()) << "two are still waiting";
    queue_.Drop();
    EXPECT_FALSE(Signalled());
    EXPECT_FALSE(queue_.Waiting());
    EXPECT_TRUE(queue_.Put(5));
    EXPECT_EQ(queue_.Take(), 5);
    EXPECT_FALSE(Signalled()) << "the last one was taken";
}

TEST_F(Queue, WaitGivesWhatIsQueuedFirstThenEndsWithItsSource) {
    OwnThread source;
    ASSERT_EQ(WaitForSingleObject(source.h, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(queue_.Put(1));
    EXPECT_EQ(queue_.Wait(source.h), 1) << "queued before the source ended";
    EXPECT_FALSE(queue_.Wait(source.h).has_value());
    EXPECT_FALSE(queue_.Wait(nullptr).has_value()) << "with no source at all";
}

TEST_F(Queue, WaitWakesWhenItsSourceEnds) {
    OwnThread source;
    const DWORD start = GetTickCount();
    EXPECT_FALSE(queue_.Wait(source.h).has_value());
    EXPECT_EQ(WaitForSingleObject(source.h, 0), WAIT_OBJECT_0) << "returned before the end";
    EXPECT_LT(GetTickCount() - start, 5000u);
}

// ReadKey and ReadClick on a thread of their own, so a read that never returns
// fails the test instead of hanging it.
template <class T, T (*Read)()> class Reader {
  public:
    Reader() : thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
    ~Reader() { CloseHandle(thread_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    bool Returned(DWORD timeoutMs) const {
        return WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
    }
    T result{};

  private:
    static DWORD WINAPI Run(LPVOID self) {
        static_cast<Reader*>(self)->result = Read();
        return 0;
    }
    HANDLE thread_;
};

TEST(ClosedWindow, EndsTheReadsThatWaitAndGraphOpenTurnsFalse) {
    ASSERT_TRUE(GraphOpen());
    Reader<GraphKey, ReadKey> key;
    Reader<GraphClick, ReadClick> click;
    ASSERT_FALSE(key.Returned(300)) << "ReadKey returned with no key";
    ASSERT_FALSE(click.Returned(0)) << "ReadClick returned with no click";

    PostMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
    ASSERT_TRUE(key.Returned(5000)) << "ReadKey still waits after the close";
    ASSERT_TRUE(click.Returned(5000)) << "ReadClick still waits after the close";
    EXPECT_EQ(key.result.Code, 0);
    EXPECT_EQ(key.result.Character, 0);
    EXPECT_EQ(click.result.Button, -1);
    EXPECT_FALSE(GraphOpen());
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(MouseClicked());
    // Later reads return at once.
    EXPECT_EQ(ReadKey().Code, 0);
    EXPECT_EQ(ReadClick().Button, -1);
}

TEST(Mouse, PositionIsMinusOneAndNothingHeldBeforeThePointerIsSeen) {
    // The window is hidden: no pointer message reaches it.
    const GraphPoint position = MousePosition();
    EXPECT_EQ(position.X, -1);
    EXPECT_EQ(position.Y, -1);
    EXPECT_EQ(MouseX(), -1);
    EXPECT_EQ(MouseY(), -1);
    for (const std::int32_t button : {MouseLeft, MouseRight, MouseMiddle})
        EXPECT_FALSE(MouseButtonHeld(button)) << button;
    EXPECT_FALSE(MouseClicked());
    EXPECT_FALSE(KeyPressed());
}

TEST(ClosedWindow, GraphOpenIsFalseAfterProgramEnd) {
    ASSERT_TRUE(GraphOpen());
    GraphStop();
    EXPECT_FALSE(GraphOpen());
    EXPECT_EQ(ReadKey().Code, 0);
    EXPECT_EQ(ReadClick().Button, -1);
}

} // namespace
