// The pure parts behind the keyboard and the mouse (bounded queue, held table,
// key record, mouse message fields), the queue between the two threads, and
// the reads when the window goes away while they wait.
#include "RealInput.h"
#include "TestSupport.h"
#include "InputQueue.h"
#include "LineInput.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "WindowThread.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Capacity is 4. A refused Push must leave the queue as it was, so the test checks the return
// value, the size and, after draining, the items and their order.
TEST(BoundedQueue, KeepsOrderAcrossTheWrapAndRefusesWhenFull) {
    BoundedQueue<int, 4> queue;
    EXPECT_FALSE(queue.Pop().has_value());
    // Start part-way in, so that filling it wraps around the end of its storage.
    ASSERT_TRUE(queue.Push(-1));
    ASSERT_TRUE(queue.Push(-2));
    ASSERT_EQ(queue.Pop(), -1);
    ASSERT_EQ(queue.Pop(), -2);
    // The two items pushed and popped before put the first free place at the third of four, so 3
    // and 4 land at the start of the storage again if it is used as a ring.
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(queue.Push(i));
    EXPECT_FALSE(queue.Push(5)) << "a full queue took one more";
    EXPECT_EQ(queue.Size(), 4u);

    // Draining into a vector checks count and order in one comparison: a lost, doubled or
    // overwritten item makes it differ from 1, 2, 3, 4.
    std::vector<int> popped;
    while (std::optional<int> item = queue.Pop())
        popped.push_back(*item);
    EXPECT_EQ(popped, (std::vector<int>{1, 2, 3, 4})) << "the refused item replaced one";
    EXPECT_TRUE(queue.Empty());

    // Clear on a queue that has already wrapped must discard 6 and leave the queue usable, so the
    // next Pop gives 7 and not the old item.
    ASSERT_TRUE(queue.Push(6));
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    ASSERT_TRUE(queue.Push(7));
    EXPECT_EQ(queue.Pop(), 7);
}

// The table has codes 0 to 3. All are set to held first, so that a stray write of false shows up
// as a code that is no longer held.
TEST(HeldTable, OnlyCodesInsideItsRangeAreEverHeld) {
    HeldTable<4> table;
    for (std::int64_t code = 0; code < 4; ++code)
        table.Set(code, true);
    // Out of range: changes nothing, and reads nothing beside the table.
    for (const std::int64_t code :
         {std::int64_t{-1}, std::int64_t{4}, std::int64_t{256},
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        // A code that was masked or wrapped into the range, such as 4 or 256 onto 0 or -1 onto 3,
        // would release a held code here, and the loop that follows would find it.
        table.Set(code, false);
        EXPECT_FALSE(table.Held(code)) << code;
    }
    for (std::int64_t code = 0; code < 4; ++code)
        EXPECT_TRUE(table.Held(code)) << code;

    // Releasing one code leaves 0, 1 and 3 held, so Any must stay true until Clear releases the
    // rest.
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

// GoogleTest finds this overload by the argument's type and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const KeyRecordCase& c, std::ostream* out) {
    *out << c.name;
}

// Code is the virtual key whatever Shift does, so 'a' and 'A' both give code 'A' and differ only
// in Character. The cast in the last row is needed where char is signed: 0xE9 is 233, and braces
// do not allow that narrowing.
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
    // uChar is a union, so on a little-endian machine this also sets AsciiChar to the low byte.
    // The other fields stay zero from the initialiser.
    record.uChar.UnicodeChar = c.character;
    const GraphKey key = KeyFromRecord(record);
    EXPECT_EQ(key.Code, c.expected.Code);
    EXPECT_EQ(key.Character, c.expected.Character);
}

// The case name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KeyRecord, ::testing::ValuesIn(keyRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Messages that name none of the three buttons give -1 and count as no press. That includes the
// double click of the left button and the press of an extra button.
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

// The low half is X and the high half is Y, each a signed 16-bit number. In 0x01DF027F they are
// 0x027F = 639 and 0x01DF = 479; in 0xFFFEFFFF they are -1 and -2. Negative values matter because
// a captured pointer can lie left of or above the client area.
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
    // The complement is 0xFFFFFFFF0000FFFF: the X half is all ones, the Y half is zero, and the
    // upper 32 bits are set to show whether they leak into Y. With a 32-bit LPARAM they would be
    // cut off and prove nothing.
    if (sizeof(LPARAM) > 4) {
        // A 64-bit lParam's high half carries nothing.
        const GraphPoint point = PointOfMessage(static_cast<LPARAM>(~std::uint64_t{0xFFFF0000u}));
        EXPECT_EQ(point.X, -1);
        EXPECT_EQ(point.Y, 0);
    }
}

// The delay leaves time for a test to begin waiting while the thread still runs. The tests that
// need a source already ended wait on its handle first.
DWORD WINAPI EndAfterAWhile(LPVOID) {
    Sleep(300);
    return 0;
}

// A source for InputQueue::Wait: a thread handle becomes signalled when its thread ends and stays
// so. The destructor gives back only the handle and does not wait for the thread, which uses
// nothing of the test and may outlive it.
struct OwnThread {
    HANDLE h = CreateThread(nullptr, 0, EndAfterAWhile, nullptr, 0, nullptr);
    ~OwnThread() { CloseHandle(h); }
};

using Item = Stamped<int>;

// The queue holds three items, each with a serial number, and works with an event that the fixture
// creates and closes. The tests use one thread on the queue, so each step's effect on the event
// can be checked directly.
class Queue : public ::testing::Test {
  protected:
    void SetUp() override {
        // Manual reset, so that a successful wait leaves the event set. With automatic reset, the
        // first call of Signalled would clear the state it is meant to report.
        queue_.NotEmpty = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(queue_.NotEmpty, nullptr);
    }
    void TearDown() override { CloseHandle(queue_.NotEmpty); }
    // A timeout of zero only looks at the event and does not wait.
    bool Signalled() const { return WaitForSingleObject(queue_.NotEmpty, 0) == WAIT_OBJECT_0; }
    bool Put(int item, std::uint64_t serial) { return queue_.Put(Item{item, serial}); }
    // The next item, -1 for none, without waiting.
    int Next() {
        // The items in these tests are positive, so -1 cannot be confused with one of them.
        const std::optional<Item> item = queue_.Take();
        return item ? item->Item : -1;
    }
    static bool Always() { return true; }
    InputQueue<Item, 3> queue_;
};

TEST_F(Queue, ItsEventIsSetExactlyWhileItemsWait) {
    EXPECT_FALSE(Signalled());
    EXPECT_TRUE(Put(1, 1));
    EXPECT_TRUE(Put(2, 2));
    EXPECT_TRUE(Put(3, 3));
    EXPECT_FALSE(Put(4, 4)) << "a full queue took one more";
    EXPECT_TRUE(Signalled());
    EXPECT_EQ(Next(), 1);
    EXPECT_TRUE(Signalled()) << "two are still waiting";
    // Item 1 has been taken; 2 and 3 carry serials 2 and 3, so this drop empties the queue. The
    // event must be cleared on this path as well as when Take removes the last item.
    queue_.DropThrough(3);
    EXPECT_FALSE(Signalled());
    EXPECT_FALSE(queue_.Waiting());
    EXPECT_TRUE(Put(5, 5));
    EXPECT_EQ(Next(), 5);
    EXPECT_FALSE(Signalled()) << "the last one was taken";
}

// Serials 7, 8 and 9 fill the queue. Dropping through 8 removes items 1 and 2 and leaves a limit:
// later items are accepted only with a serial above 8. Items 3 and 6, with serials 9 and 10, are
// what remains.
TEST_F(Queue, DropThroughKeepsLaterSerialsAndRefusesDroppedOnesThatStillCome) {
    ASSERT_TRUE(Put(1, 7));
    ASSERT_TRUE(Put(2, 8));
    ASSERT_TRUE(Put(3, 9));
    queue_.DropThrough(8);
    EXPECT_TRUE(Signalled()) << "the item of serial 9 still waits";
    // Only one of three places is in use now, so the refusal comes from the serial and not from a
    // full queue.
    EXPECT_FALSE(Put(4, 8)) << "an item of a dropped serial came in after the drop";
    EXPECT_FALSE(Put(5, 0));
    EXPECT_TRUE(Put(6, 10));
    // An older serial keeps the later limit.
    queue_.DropThrough(2);
    // If the call with 2 had lowered the limit, serial 8 would be accepted here, as there is still
    // one free place.
    EXPECT_FALSE(Put(7, 8));
    EXPECT_EQ(Next(), 3);
    EXPECT_EQ(Next(), 6);
    EXPECT_EQ(Next(), -1);
}

TEST_F(Queue, WaitGivesWhatIsQueuedFirstThenEndsWithItsSource) {
    OwnThread source;
    // The source has ended before anything is queued, so the next Wait finds both the item and the
    // end of the source ready, and the item must win.
    ASSERT_EQ(WaitForSingleObject(source.h, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(Put(1, 1));
    // An empty result becomes a default item, whose value 0 fails the comparison without reading
    // an empty optional.
    EXPECT_EQ(queue_.Wait(source.h, Always).value_or(Item{}).Item, 1)
        << "queued before the source ended";
    EXPECT_FALSE(queue_.Wait(source.h, Always).has_value());
    EXPECT_FALSE(queue_.Wait(nullptr, Always).has_value()) << "with no source at all";
}

TEST_F(Queue, WaitWakesWhenItsSourceEnds) {
    OwnThread source;
    // The difference of two tick counts is unsigned, so it stays right even if the counter wraps
    // to zero during the wait.
    const DWORD start = GetTickCount();
    EXPECT_FALSE(queue_.Wait(source.h, Always).has_value());
    // The handle is signalled only once the thread has ended, so this shows that Wait did not give
    // up early; the time limit after it shows that it did wake.
    EXPECT_EQ(WaitForSingleObject(source.h, 0), WAIT_OBJECT_0) << "returned before the end";
    EXPECT_LT(GetTickCount() - start, 5000u);
}

TEST_F(Queue, WaitGivesWhatIsQueuedAndThenNothingOnceItMayNotWait) {
    OwnThread source;
    ASSERT_TRUE(Put(1, 1));
    const auto never = [] { return false; };
    EXPECT_EQ(queue_.Wait(source.h, never).value_or(Item{}).Item, 1);
    EXPECT_FALSE(queue_.Wait(source.h, never).has_value());
    // The thread sleeps for 300 ms, so a timeout here means that it is still running and that Wait
    // returned because of the predicate.
    EXPECT_EQ(WaitForSingleObject(source.h, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "it waited for the source to end";
}

// Messages sent straight to the window, as its thread receives them.
LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) {
    // SendMessage returns after the window procedure has handled the message, so a test can check
    // the result at once. It goes past the message loop, so no key is translated and each test
    // sends WM_CHAR itself.
    return SendMessageA(GraphState.WindowHandle, message, wParam, lParam);
}

// The lParam of a key message: a repeat count of 1 in the low word, a scan code above it, and the
// top two bits clear, as for a key that was up before.
constexpr LPARAM OnePress = 0x001E0001;

// Whether each key message posted to the window found its key held, or not,
// as its window procedure got it: the held table must not wait for the
// translation that comes first.
struct HeldAtProcedure {
    static inline WNDPROC library = nullptr;
    // Counts the release as well as the press, so 2 means that both messages have come through.
    static inline volatile LONG pressesSeen = 0;
    // -1 means not seen yet, apart from 0 for not held and 1 for held.
    static inline volatile LONG heldAtPress = -1;
    static inline volatile LONG heldAtRelease = -1;
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == 'J') {
            // Read straight from the table: no operation runs on this thread.
            bool held = false;
            {
                // The inner block ends the lock before the message is passed on, so the library's
                // procedure does not run while this one holds it.
                ExclusiveLock guard(KeyboardState.Lock);
                held = KeyboardState.Held.Held('J');
            }
            // The result is stored before the count goes up, so a test that sees a count of 2 also
            // sees both results.
            InterlockedExchange(message == WM_KEYDOWN ? &heldAtPress : &heldAtRelease, held);
            InterlockedIncrement(&pressesSeen);
        }
        // The earlier procedure has to be called through CallWindowProc, since the value that
        // SetWindowLongPtr returns may be a handle and not a plain function address.
        return CallWindowProcW(library, window, message, wParam, lParam);
    }
};

TEST(HeldKeys, FollowAKeyMessageBeforeTheWindowProcedureGetsIt) {
    const HWND window = GraphState.WindowHandle;
    HeldAtProcedure::library = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HeldAtProcedure::Procedure)));
    ASSERT_NE(HeldAtProcedure::library, nullptr);
    // Posted: through the message loop, as input arrives.
    PostMessageW(window, WM_KEYDOWN, 'J', OnePress);
    PostMessageW(window, WM_KEYUP, 'J', OnePress | 0xC0000000);
    const DWORD start = GetTickCount();
    while (HeldAtProcedure::pressesSeen < 2 && GetTickCount() - start < 5000)
        Sleep(1);
    // Put back before the assertions, because a failed ASSERT leaves the test at once and would
    // leave the window with this procedure.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HeldAtProcedure::library));
    ASSERT_EQ(HeldAtProcedure::pressesSeen, 2);
    EXPECT_EQ(HeldAtProcedure::heldAtPress, 1) << "the press was not held yet";
    EXPECT_EQ(HeldAtProcedure::heldAtRelease, 0) << "the release still found the key held";
    // The press of J was queued as well; it is read here so that it is not left for a later read.
    // KeyPressed is asked first so that ReadKey has something to return.
    while (KeyPressed())
        ReadKey();
}

TEST(HiddenWindow, ReadsGiveWhatIsQueuedThenReturnAtOnce) {
    ASSERT_TRUE(GraphOpen());
    ASSERT_FALSE(IsWindowVisible(GraphState.WindowHandle));
    Message(WM_KEYDOWN, 'Q', OnePress);
    SendMessageW(GraphState.WindowHandle, WM_CHAR, L'q', OnePress);
    // The point in lParam is X 5 in the low half and Y 6 in the high half.
    Message(WM_LBUTTONDOWN, MK_LBUTTON, 0x00060005);
    Message(WM_LBUTTONUP, 0, 0x00060005);
    // A read that waits is ended by closing the window: it then fails below.
    const auto rescue = graphtest::CloseAfter(5000);
    // Each kind of read is made twice: the first gives what was queued, the second the empty
    // result, which is code 0, character 0 or button -1. Reading the press leaves its character
    // for ReadChar.
    EXPECT_EQ(ReadKey().Code, 'Q');
    EXPECT_EQ(ReadKey().Code, 0);
    EXPECT_EQ(ReadChar(), U'q');
    EXPECT_EQ(ReadChar(), 0u);
    EXPECT_EQ(ReadClick().Button, MouseLeft);
    EXPECT_EQ(ReadClick().Button, -1);
    EXPECT_EQ(ReadLine(0, 0, 10), u8"");
    EXPECT_FALSE(rescue.Fired()) << "a read waited while the window was hidden";
    EXPECT_TRUE(GraphOpen());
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

// Nothing is queued and no rescue is set up, so a read that still waited after GraphStop would
// hang the test.
TEST(ClosedWindow, GraphOpenIsFalseAfterProgramEnd) {
    ASSERT_TRUE(GraphOpen());
    GraphStop();
    EXPECT_FALSE(GraphOpen());
    EXPECT_EQ(ReadKey().Code, 0);
    EXPECT_EQ(ReadClick().Button, -1);
}

TEST(DropRule, WaitForKeyDropsWhatItsKeysBroughtAlsoWhenItComesLater) {
    Message(WM_KEYDOWN, 'X', OnePress);
    SendMessageW(GraphState.WindowHandle, WM_CHAR, L'x', OnePress);
    // A's press is sent without its character, so that the drop happens while that character is
    // still on its way.
    Message(WM_KEYDOWN, 'A', OnePress);
    ASSERT_TRUE(KeyPressed() && CharTyped());
    // The key signal is set: the wait returns at once.
    WaitForKey();
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(CharTyped());
    // A's character comes after its press, as the message loop's translation sends it.
    SendMessageW(GraphState.WindowHandle, WM_CHAR, L'a', OnePress);
    EXPECT_FALSE(CharTyped()) << "the character of the key that ended the wait was queued";
    // B is pressed after the wait has returned, so neither its press nor its character belongs to
    // what was dropped.
    Message(WM_KEYDOWN, 'B', OnePress);
    SendMessageW(GraphState.WindowHandle, WM_CHAR, L'b', OnePress);
    EXPECT_EQ(ReadKey().Code, 'B') << "a later key was dropped";
    EXPECT_EQ(ReadChar(), U'b');
}

// One unit can give no character, one or two. A high surrogate is held back until the next unit:
// D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, while D83D then x gives U+FFFD
// and x together.
TEST(Utf16Joiner, JoinsPairsAndReplacesLoneSurrogates) {
    const struct {
        const char* name;
        std::u16string units;
        std::u32string expected;
    } cases[] = {
        {"plain", u"a\u00EB\u0436\u65E5", U"a\u00EB\u0436\u65E5"},
        {"pair", u"\xD83D\xDE00", U"\U0001F600"},
        {"two pairs", u"\xD83D\xDE00\xD800\xDC00", U"\U0001F600\U00010000"},
        {"lone low", u"\xDE00x", U"\uFFFDx"},
        {"high then plain", u"\xD83Dx", U"\uFFFDx"},
        {"high then high then low", u"\xD83D\xD83D\xDE00", U"\uFFFD\U0001F600"},
        {"high at the end waits", u"x\xD83D", U"x"},
        {"highest pair", u"\xDBFF\xDFFF", U"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        // A new joiner for each case, since a high surrogate held at the end of one would
        // otherwise join or spoil the start of the next.
        Utf16Joiner joiner;
        std::u32string joined;
        for (const char16_t unit : c.units)
            joiner.Feed(unit, [&](char32_t character) { joined.push_back(character); });
        EXPECT_EQ(joined, c.expected) << c.name;
    }
}

// The rows stand on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
// and 0x10000. Surrogates and values above 0x10FFFF give an empty string.
TEST(Utf8, EncodesScalarsAndNothingElse) {
    const struct {
        char32_t character;
        std::u8string expected;
    } cases[] = {
        {U'A', u8"A"},
        {0x7F, u8"\x7F"},
        {0x80, u8"\u0080"},
        {0xEB, u8"\u00EB"},
        {0x7FF, u8"\u07FF"},
        {0x800, u8"\u0800"},
        {0x65E5, u8"\u65E5"},
        {0xFFFD, u8"\uFFFD"},
        {0xFFFF, u8"\uFFFF"},
        {0x10000, u8"\U00010000"},
        {0x1F600, u8"\U0001F600"},
        {0x10FFFF, u8"\U0010FFFF"},
        {0xD800, u8""},
        {0xDFFF, u8""},
        {0x110000, u8""},
        {0xFFFFFFFF, u8""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(c.character), c.expected)
            << std::hex << static_cast<std::uint32_t>(c.character);
    // Checked apart from the table, because a string built from a literal stops at its first zero.
    // NUL is a valid character of one byte, unlike the refused values, which give no bytes.
    EXPECT_EQ(Utf8(0), std::u8string(1, u8'\0'));
}

TEST(DeadKey, IsTheHighBitOfTheMappedCharacter) {
    EXPECT_FALSE(IsDeadKey(0));
    EXPECT_FALSE(IsDeadKey('A'));
    // Every bit but the highest is set, so a test for any other bit, or for a merely large value,
    // would fail here.
    EXPECT_FALSE(IsDeadKey(0x7FFFFFFF));
    EXPECT_TRUE(IsDeadKey(0x80000000u | '\''));
    EXPECT_TRUE(IsDeadKey(0x80000000u | '^'));
    EXPECT_TRUE(IsDeadKey(0xFFFFFFFF));
}

// A notch is 120 units, and TakeNotches keeps what does not make a whole one. For -200 it gives -1
// and keeps -80; one notch up makes that 40, so the next count is 0. Rounding down would have
// given -2.
TEST(WheelCount, GivesWholeNotchesAndCarriesTheRestTowardZero) {
    const struct {
        const char* name;
        std::vector<std::int32_t> units;
        std::int32_t notches;
        std::int32_t next; // the count after one more notch up
    } cases[] = {
        {"three up", {120, 120, 120}, 3, 1},
        {"two down", {-240}, -2, 1},
        {"a third of one", {40}, 0, 1},
        {"fine steps", {40, 40, 40}, 1, 1},
        {"rest carried", {200}, 1, 1},
        {"rest toward zero", {-200}, -1, 0},
        {"both ways", {120, -240, 60}, 0, 0},
        {"the largest deltas", std::vector<std::int32_t>(1000, -32768), -273066, 0},
    };
    for (const auto& c : cases) {
        WheelCount wheel;
        for (const std::int32_t units : c.units)
            wheel.Add(units);
        EXPECT_EQ(wheel.TakeNotches(), c.notches) << c.name;
        wheel.Add(120);
        EXPECT_EQ(wheel.TakeNotches(), c.next) << c.name;
    }
}

// Four times INT32_MAX is 8589934588 units, or 71582788 whole notches, so the sum needs more than
// 32 bits. Two hundred times gives more notches than the result can hold, and it stops at
// INT32_MAX.
TEST(WheelCount, SaturatesInsteadOfOverflowing) {
    WheelCount wheel;
    for (int i = 0; i < 4; ++i)
        wheel.Add(INT32_MAX);
    EXPECT_EQ(wheel.TakeNotches(), 71582788);
    for (int i = 0; i < 200; ++i)
        wheel.Add(INT32_MAX);
    EXPECT_EQ(wheel.TakeNotches(), INT32_MAX);
}

struct EditCase {
    const char* name;
    std::int32_t maxLength;
    std::u32string typed;
    std::u32string line;
    std::u16string clipboard = {};
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

// The limit counts code points: in PasteUpToTheLimit the x, two pasted characters and one z make
// 4, although the emoji takes two UTF-16 units, and the y typed afterwards is refused. Some
// literals are split because a hex escape would take in following letters such as "de".
const EditCase editCases[] = {
    {"Typing", 20, U"Gr\u00FC\u00DFe", U"Gr\u00FC\u00DFe"},
    {"BackspaceRemovesWholeCodePoints", 20, U"a\U0001F600\u00DF\b\b", U"a"},
    {"BackspaceOnEmpty", 20, U"\b\bx", U"x"},
    {"EscapeEmpties", 20,
     U"abc\x1B"
     U"de",
     U"de"},
    {"OtherControlsIgnored", 20, U"a\tb\x01\x7F\x85\nc", U"abc"},
    {"Limit", 3, U"abcdef", U"abc"},
    {"LimitAfterBackspace", 3, U"abcd\bxy", U"abx"},
    {"ZeroLimit", 0, U"abc", U""},
    {"NegativeLimit", -1, U"abc", U""},
    {"LargestLimit", INT32_MAX, U"abc", U"abc"},
    {"HighestCodePoint", 20, U"a\U0010FFFF", U"a\U0010FFFF"},
    {"PasteFirstLine", 20, U"x\x16", U"xone two", u"one two\r\nthree"},
    {"PasteUpToLineFeed", 20, U"\x16", U"ab", u"ab\ncd"},
    {"PasteDropsControls", 20, U"\x16", U"abc",
     u"a\tb\x01"
     u"c"},
    {"PasteUpToTheLimit", 4,
     U"x\x16"
     U"y",
     U"x\u65E5\U0001F600z", u"\u65E5\xD83D\xDE00zzz"},
    {"PasteLoneSurrogates", 20, U"\x16", U"\uFFFDa\uFFFD",
     u"\xDE00"
     u"a\xD83D"},
    {"PasteNothing", 20, U"a\x16", U"a", u""},
};

class LineEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, GivesTheLine) {
    const EditCase& c = GetParam();
    LineEditor editor(c.maxLength);
    for (const char32_t character : c.typed) {
        const LineEditor::Step step = editor.Type(character);
        ASSERT_NE(step, LineEditor::Step::Done);
        // The editor does not fetch the clipboard; it only reports that a paste was asked for, and
        // the caller hands it the text.
        if (step == LineEditor::Step::Paste)
            editor.Paste(c.clipboard);
    }
    EXPECT_EQ(editor.Text(), c.line);
    // Enter is typed after the loop, where Done would fail the test, so each case ends in the same
    // way.
    EXPECT_EQ(editor.Type(U'\r'), LineEditor::Step::Done);
    EXPECT_EQ(editor.Text(), c.line) << "Enter changed the line";
}

INSTANTIATE_TEST_SUITE_P(Cases, LineEditing, ::testing::ValuesIn(editCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditing, SaysWhichCharactersChangeTheLine) {
    LineEditor editor(2);
    EXPECT_EQ(editor.Type(U'\b'), LineEditor::Step::Unchanged);
    EXPECT_EQ(editor.Type(U'\x1B'), LineEditor::Step::Unchanged);
    EXPECT_EQ(editor.Type(U'\t'), LineEditor::Step::Unchanged);
    EXPECT_EQ(editor.Type(0xD800), LineEditor::Step::Unchanged) << "a surrogate";
    EXPECT_EQ(editor.Type(0x110000), LineEditor::Step::Unchanged) << "beyond U+10FFFF";
    EXPECT_EQ(editor.Type(U'a'), LineEditor::Step::Changed);
    EXPECT_EQ(editor.Type(U'b'), LineEditor::Step::Changed);
    EXPECT_EQ(editor.Type(U'c'), LineEditor::Step::Unchanged) << "past the limit";
    // The line is already at its limit of 2, yet the request to paste is still reported; only
    // Paste itself finds that nothing fits and returns false.
    EXPECT_EQ(editor.Type(U'\x16'), LineEditor::Step::Paste);
    EXPECT_FALSE(editor.Paste(u"xyz")) << "a paste past the limit added something";
    EXPECT_EQ(editor.Type(U'\b'), LineEditor::Step::Changed);
    // The backspace left "a" and one free place, so of "xyz" only the x goes in, and adding a part
    // still counts as a change.
    EXPECT_TRUE(editor.Paste(u"xyz"));
    EXPECT_EQ(editor.Text(), U"ax");
}

// The buffer is 640 by 480. A band at y -4 with height 16 ends at 12 and starts at 0 after the
// cut; one at 470 would end at 486 and is cut to 480. A band with no area left gives no rectangle.
// The extreme rows have sums of y and height that can pass the 32-bit range.
TEST(LineBand, RunsFromXToTheRightEdgeCutToTheBuffer) {
    const struct {
        std::int32_t x, y, height;
        std::optional<RECT> band;
    } cases[] = {
        {10, 20, 16, RECT{10, 20, 640, 36}},
        {0, 0, 16, RECT{0, 0, 640, 16}},
        {-5, -4, 16, RECT{0, 0, 640, 12}},
        {639, 470, 16, RECT{639, 470, 640, 480}},
        {640, 0, 16, std::nullopt},
        {0, 480, 16, std::nullopt},
        {0, -16, 16, std::nullopt},
        {0, 0, 0, std::nullopt},
        {INT32_MIN, INT32_MIN, 16, std::nullopt},
        {INT32_MIN, 0, 16, RECT{0, 0, 640, 16}},
        {INT32_MAX, INT32_MAX, 16, std::nullopt},
        {0, INT32_MAX, INT32_MAX, std::nullopt},
        {0, INT32_MIN, INT32_MAX, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<RECT> band = LineBand(c.x, c.y, c.height, 640, 480);
        // An assertion and not an expectation: past this line, a band found means that one was
        // expected, so the expected rectangle may be read.
        ASSERT_EQ(band.has_value(), c.band.has_value()) << c.x << ", " << c.y;
        if (band) {
            EXPECT_EQ(band->left, c.band->left) << c.x << ", " << c.y;
            EXPECT_EQ(band->top, c.band->top) << c.x << ", " << c.y;
            EXPECT_EQ(band->right, c.band->right) << c.x << ", " << c.y;
            EXPECT_EQ(band->bottom, c.band->bottom) << c.x << ", " << c.y;
        }
    }
}

} // namespace
