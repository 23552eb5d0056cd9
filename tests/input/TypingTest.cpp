// Typed text as a program reads it: characters sent with SendInput, as an
// input method or a keyboard sends them, to the shown window, read back with
// ReadChar and ReadLine; the wheel; and the reads of a window that is closed
// or hidden. The main thread makes the library's calls; a second thread only
// types. Input goes to the foreground window, so these tests hold the display.
#include "RealInput.h"
#include "ShownWindow.h"
#include "TestSupport.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

using graphtest::Becomes;
using graphtest::LastKeyWas;
using graphtest::Outside;

// A character as an input method sends it: one key-down and key-up pair of
// VK_PACKET for each UTF-16 unit.
void AddCharacter(std::vector<INPUT>& inputs, char32_t character) {
    std::u16string units;
    if (character < 0x10000) {
        units.push_back(static_cast<char16_t>(character));
    } else {
        units.push_back(static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF)));
    }
    graphtest::AddText(inputs, units);
}

void AddKey(std::vector<INPUT>& inputs, WORD virtualKey) {
    inputs.push_back(graphtest::KeyInput(virtualKey, true));
    inputs.push_back(graphtest::KeyInput(virtualKey, false));
}

// What a test types: characters, and keys given as their virtual-key codes.
struct Typing {
    // Open to the tests, which add single events such as a Shift press that stays down over
    // several keys.
    std::vector<INPUT> inputs;
    // Returns the object itself, so that a whole sequence can be written as one chain of calls.
    Typing& Text(std::u32string_view text) {
        for (const char32_t c : text)
            AddCharacter(inputs, c);
        return *this;
    }
    Typing& Key(WORD virtualKey) {
        AddKey(inputs, virtualKey);
        return *this;
    }
    // Control goes down before the key and up after it, so the window sees the key as a shortcut,
    // such as Control+V for paste.
    Typing& Control(WORD virtualKey) {
        inputs.push_back(graphtest::KeyInput(VK_CONTROL, true));
        AddKey(inputs, virtualKey);
        inputs.push_back(graphtest::KeyInput(VK_CONTROL, false));
        return *this;
    }
    bool Send() {
        // SendInput returns how many events it inserted; fewer than asked means that input was
        // blocked. One call for all of them keeps the user's own input from getting in between.
        return SendInput(static_cast<UINT>(inputs.size()), inputs.data(),
                         static_cast<int>(sizeof(INPUT))) == inputs.size();
    }
};

std::optional<char32_t> NextChar(DWORD timeoutMs = 5000) {
    // ReadChar waits while the window is shown, so it is called only when a character is there.
    if (!Becomes(CharTyped, timeoutMs))
        return std::nullopt;
    return ReadChar();
}

// The window has handled every input sent before this marker: a release of
// Shift, which is neither a press nor a character.
bool AllHandled() {
    // Taken before the marker is sent. An earlier Shift release could already satisfy LastKeyWas,
    // so the serial must also have moved on.
    const std::uint64_t before = NewestKeySerial();
    return graphtest::SendKey(VK_SHIFT, false) &&
           Becomes([before] { return NewestKeySerial() > before && LastKeyWas(VK_SHIFT, false); });
}

class Typed : public graphtest::ShownWindow {};

TEST_F(Typed, CharactersOutsideTheCodePageArriveAsTheirCodePoints) {
    // The text has four elements but is sent as five units, because the last character lies above
    // U+FFFF. ReadChar must join its two units into one code point.
    const std::u32string text = U"\u00EB\u0436\u65E5\U0001F600";
    ASSERT_TRUE(Typing().Text(text).Send());
    for (const char32_t expected : text) {
        const std::optional<char32_t> c = NextChar();
        ASSERT_TRUE(c.has_value())
            << "U+" << std::hex << static_cast<std::uint32_t>(expected) << " never arrived";
        EXPECT_EQ(static_cast<std::uint32_t>(*c), static_cast<std::uint32_t>(expected));
    }
    // Nothing can be said about surplus characters until the window has handled all input; the
    // marker itself adds neither a press nor a character.
    ASSERT_TRUE(AllHandled());
    EXPECT_FALSE(CharTyped()) << "a character more than was typed";
    EXPECT_FALSE(KeyPressed()) << "a character sent alone became a press";
}

TEST_F(Typed, ABurstOf200CharactersArrivesCompleteInOrderAndAddsNoPress) {
    const std::u32string alphabet = U"aZ9\u00EB\u0436\u03A9\u65E5\U0001F600\U00010348 ";
    std::u32string text;
    // The alphabet has ten characters, and 7 shares no factor with 10, so the index runs 0, 7, 4,
    // 1, 8, 5, 2, 9, 6, 3 and uses each before it repeats.
    for (std::size_t i = 0; text.size() < 200; ++i)
        text.push_back(alphabet[i * 7 % alphabet.size()]);
    ASSERT_TRUE(Typing().Text(text).Send());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::optional<char32_t> c = NextChar();
        ASSERT_TRUE(c.has_value()) << "only " << i << " of 200 characters arrived";
        ASSERT_EQ(static_cast<std::uint32_t>(*c), static_cast<std::uint32_t>(text[i]))
            << "character " << i;
    }
    ASSERT_TRUE(AllHandled());
    EXPECT_FALSE(CharTyped());
    EXPECT_FALSE(KeyPressed()) << "characters sent alone reached ReadKey";
}

TEST_F(Typed, KeysTypeTheirCharactersAndControlCharactersAsThemselves) {
    Typing typing;
    // Backspace, Tab, Enter and Escape are expected from ReadChar as control characters and from
    // ReadKey as keys.
    typing.Key('A').Key(VK_BACK).Key(VK_TAB).Key(VK_RETURN).Key(VK_ESCAPE).Key('7');
    typing.inputs.push_back(graphtest::KeyInput(VK_SHIFT, true));
    typing.Key('B');
    typing.inputs.push_back(graphtest::KeyInput(VK_SHIFT, false));
    // Arrows and Control alone type nothing.
    typing.Key(VK_LEFT).Key(VK_CONTROL);
    ASSERT_TRUE(typing.Send());
    // The literal is split because 7 and B are hexadecimal digits and would otherwise be read as
    // part of the \x1B escape.
    for (const char32_t expected : U"a\b\t\r\x1B"
                                   U"7B") {
        // A range loop over a literal also visits its terminating zero, which was never typed.
        if (expected == 0)
            break;
        const std::optional<char32_t> c = NextChar();
        ASSERT_TRUE(c.has_value()) << static_cast<std::uint32_t>(expected) << " never arrived";
        EXPECT_EQ(static_cast<std::uint32_t>(*c), static_cast<std::uint32_t>(expected));
    }
    ASSERT_TRUE(AllHandled());
    EXPECT_FALSE(CharTyped()) << "a key without a character typed one";
    // The keys are presses as before.
    for (const std::int32_t code :
         std::initializer_list<std::int32_t>{'A', KeyBackspace, KeyTab, KeyEnter, KeyEscape, '7',
                                             KeyShift, 'B', KeyLeft, KeyControl})
        EXPECT_EQ(ReadKey().Code, code);
}

TEST_F(Typed, WaitForKeyLeavesNoCharacterQueued) {
    ASSERT_TRUE(Typing().Key('A').Text(U"\u0436").Key('B').Send());
    // B's release is the last event sent, so by now both presses and all three characters are
    // queued.
    ASSERT_TRUE(Becomes([] { return LastKeyWas('B', false); }));
    ASSERT_TRUE(CharTyped());
    // Presses are already waiting, so this returns without new input. It must empty both queues:
    // the character between the keys and the later B go too.
    WaitForKey();
    EXPECT_FALSE(CharTyped()) << "a character typed before WaitForKey returned is still queued";
    EXPECT_FALSE(KeyPressed());
}

// Messages sent straight to the window, as its thread receives them.
void Char(WPARAM unit) {
    // The wide call passes wParam on as a UTF-16 unit; the narrow one would treat it as a
    // character of the code page.
    SendMessageW(GraphState.WindowHandle, WM_CHAR, unit, 0x001E0001);
}

TEST(CharQueue, AFullQueueDropsOnlyTheNewestAndNulIsNeverQueued) {
    // Each kept character has its own value, from 0x410 up to 0x53B, so a lost or moved one shows.
    // A queued zero would take a place between them and break the sequence.
    for (int i = 0; i < 300; ++i) {
        Char(0);
        Char(static_cast<WPARAM>(0x410 + i));
    }
    for (int i = 0; i < CharQueueSize; ++i) {
        ASSERT_TRUE(CharTyped()) << "only " << i << " characters were kept";
        ASSERT_EQ(ReadChar(), static_cast<char32_t>(0x410 + i)) << "character " << i;
    }
    EXPECT_FALSE(CharTyped()) << "more than " << CharQueueSize << " characters were kept";
    // Reading has emptied the queue, so a new character must be stored and returned like the
    // first.
    Char(L'z');
    EXPECT_EQ(ReadChar(), U'z') << "the queue stopped working";
    EXPECT_FALSE(KeyPressed()) << "a character became a press";
}

TEST(CharQueue, APairSplitByTheFullQueueIsNoHalfCharacter) {
    // Fills all places but one. The first pair then fits, because its two units make one
    // character, and the second must be dropped whole, without leaving a lone half.
    for (int i = 0; i < CharQueueSize - 1; ++i)
        Char(L'a');
    Char(0xD83D);
    Char(0xDE00);
    Char(0xD83D);
    Char(0xDE01);
    for (int i = 0; i < CharQueueSize - 1; ++i)
        ASSERT_EQ(ReadChar(), U'a');
    // 0xD83D and 0xDE00 join to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(static_cast<std::uint32_t>(ReadChar()), 0x1F600u);
    EXPECT_FALSE(CharTyped());
}

// The wheel as the pointer's device turns it over the window.
bool Wheel(std::initializer_list<int> units) {
    std::vector<INPUT> inputs;
    for (const int delta : units) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        // mouseData is unsigned, so a backward turn is passed as the two's complement of its
        // negative delta.
        input.mi.mouseData = static_cast<DWORD>(delta);
        input.mi.dwFlags = MOUSEEVENTF_WHEEL;
        inputs.push_back(input);
    }
    // The marker follows the wheel events, so when this returns true the next MouseWheel call sees
    // all of them.
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(),
                     static_cast<int>(sizeof(INPUT))) == inputs.size() &&
           AllHandled();
}

// The pointer over the window's centre, and seen there.
bool PointerOverTheWindow() {
    POINT centre{320, 240};
    // SetCursorPos takes screen coordinates, while the window reports the pointer in client
    // coordinates.
    ClientToScreen(GraphState.WindowHandle, &centre);
    return SetCursorPos(centre.x, centre.y) &&
           Becomes([] { return MouseX() == 320 && MouseY() == 240; });
}

TEST_F(Typed, MouseWheelCountsWholeNotchesSinceTheLastCall) {
    ASSERT_TRUE(PointerOverTheWindow());
    EXPECT_EQ(MouseWheel(), 0);
    ASSERT_TRUE(Wheel({WHEEL_DELTA, WHEEL_DELTA, WHEEL_DELTA}));
    EXPECT_EQ(MouseWheel(), 3);
    EXPECT_EQ(MouseWheel(), 0) << "the notches were counted twice";
    ASSERT_TRUE(Wheel({-WHEEL_DELTA, -WHEEL_DELTA}));
    EXPECT_EQ(MouseWheel(), -2);
    // Three steps of 40 make one WHEEL_DELTA of 120. The calls after 40 and 80 units give 0 and
    // must keep the remainder, so the third gives 1.
    for (const std::int32_t expected : {0, 0, 1}) {
        ASSERT_TRUE(Wheel({40}));
        EXPECT_EQ(MouseWheel(), expected) << "after a step of 40";
    }
}

// The back buffer's band as ReadLine saves it, and the expected line drawn
// on it with the platform's wide text call, in the buffer's font and colours.
class LineReference {
  public:
    // Must be built after the picture and the font are set and before ReadLine runs, since it
    // copies the buffer's pixels, font and colours as they are at that moment.
    LineReference() {
        BufferGuard guard;
        BitBlt(reference_.dc(), 0, 0, 640, 480, GraphState.BufferDC, 0, 0, SRCCOPY);
        LOGFONTW font{};
        GetObjectW(GetCurrentObject(GraphState.BufferDC, OBJ_FONT), sizeof(font), &font);
        // Both angles are cleared, so the reference text is upright even when the buffer's font is
        // rotated.
        font.lfEscapement = 0;
        font.lfOrientation = 0;
        font_ = CreateFontIndirectW(&font);
        SelectObject(reference_.dc(), font_);
        SetTextColor(reference_.dc(), GetTextColor(GraphState.BufferDC));
        SetBkColor(reference_.dc(), GetBkColor(GraphState.BufferDC));
        SetBkMode(reference_.dc(), GetBkMode(GraphState.BufferDC));
    }
    ~LineReference() {
        // A font cannot be deleted while a device context has it selected, so a stock font takes
        // its place first. The reference_ member is destroyed only after this body has run.
        SelectObject(reference_.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(font_);
    }
    LineReference(const LineReference&) = delete;
    LineReference& operator=(const LineReference&) = delete;
    HDC WithLine(int x, int y, std::wstring_view text) {
        // Draws on the one reference picture and returns its context, which stays owned by this
        // object; a second call would draw over the first line.
        TextOutW(reference_.dc(), x, y, text.data(), static_cast<int>(text.size()));
        return reference_.dc();
    }

  private:
    graphtest::ReferenceDC reference_{640, 480};
    HFONT font_ = nullptr;
};

// A picture under the line, so that restoring the band shows.
void Background() {
    graphtest::FreshBuffer(640, 480, 0x204060);
    SetSolidBrush();
    SetBrushColor(0x30C030);
    SetPenColor(0xC03030);
    // Bars 25 wide at every 40 leave gaps of 15, and their tops step through 90, 100 and 110. Text
    // at y = 100 thus crosses both edges and plain background.
    for (int x = 0; x < 640; x += 40)
        DrawRectangle(x, 90 + x % 30, x + 25, 150);
    // Changed after the bars are drawn, so the line's text and background colours differ from the
    // picture beneath it.
    SetFontColor(0x00FFFF);
    SetBrushColor(0x401010);
}

struct LineCase {
    const char* name;
    std::int32_t maxLength;
    Typing typing;
    // The result expected from ReadLine, in UTF-8; the next field holds the same text as UTF-16
    // units for the reference drawing.
    std::u8string line;
    std::wstring drawn;
    // Null leaves the clipboard as it is.
    const wchar_t* clipboard = nullptr;
    // Tenths of a degree; the line is drawn upright all the same.
    std::int32_t escapement = 0;
};

// GoogleTest finds this overload by its name and arguments and prints the case's name instead of
// its raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

// Puts text on the clipboard, as another program's copy would.
bool SetClipboard(const wchar_t* text) {
    // Fails while another program holds the clipboard open.
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    // The size includes the terminating zero, by which readers of this format find the end of the
    // text.
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool set = false;
    if (block) {
        std::memcpy(GlobalLock(block), text, bytes);
        GlobalUnlock(block);
        // On success the system owns the block and it must not be freed here; after a failure it
        // is still ours.
        set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!set)
            GlobalFree(block);
    }
    CloseClipboard();
    return set;
}

// Two Backspaces turn the five typed letters into three, and retyping restores them. A limit of 4
// drops what follows "Name". Escape empties the line without ending it. A paste takes the text up
// to its line break. The angle of 450 is 45 degrees.
const LineCase lineCases[] = {
    {"BackspaceAndRetyping", 40,
     Typing().Text(U"Gr\u00FC\u00DFe").Key(VK_BACK).Key(VK_BACK).Text(U"\u00DFe").Key(VK_RETURN),
     u8"Gr\u00FC\u00DFe", L"Gr\u00FC\u00DFe"},
    {"AtItsLimitMoreIsIgnored", 4, Typing().Text(U"Name\u65E5x").Key(VK_RETURN), u8"Name", L"Name"},
    {"EscapeThenRetyping", 40,
     Typing().Text(U"wrong").Key(VK_ESCAPE).Text(U"\u0436ok").Key(VK_RETURN), u8"\u0436ok",
     L"\u0436ok"},
    {"Paste", 40, Typing().Text(U"> ").Control('V').Key(VK_RETURN), u8"> pasted \U0001F600",
     L"> pasted \U0001F600", L"pasted \U0001F600\r\nsecond line"},
    {"RotatedFontDrawnUpright", 40, Typing().Text(U"Upright").Key(VK_RETURN), u8"Upright",
     L"Upright", nullptr, 450},
};

class LineRead : public Typed, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineRead, EndsOnEnterDrawnOnTheSavedBand) {
    const LineCase& c = GetParam();
    if (c.clipboard) {
        ASSERT_TRUE(SetClipboard(c.clipboard));
    }
    Background();
    if (c.escapement != 0)
        SelectFont("Arial", 24, 400, false, false, false, c.escapement);
    // Copied after the font is chosen and before ReadLine draws anything.
    LineReference reference;
    // Send is not const and the parameter is, so the thread types from a copy.
    Typing typing = c.typing;
    // ReadLine blocks this thread until Enter, so the typing has to come from another one.
    const Outside typist([&] {
        Sleep(100);
        typing.Send();
        // Typed once the line has ended, this key is the one ReadKey must give.
        Becomes([] { return LastKeyWas(VK_RETURN, false); });
        graphtest::SendKey('Z', true);
        graphtest::SendKey('Z', false);
    });
    // If Enter never ends the line, closing the window after ten seconds does, and the test fails
    // instead of hanging.
    const auto rescue = graphtest::CloseAfter(10000);
    const std::u8string line = ReadLine(30, 100, c.maxLength);
    ASSERT_FALSE(rescue.Fired()) << "ReadLine did not end on Enter";
    EXPECT_EQ(line, c.line);
    // The reference holds the text but no caret, so ReadLine must have removed its caret before it
    // returned.
    EXPECT_TRUE(graphtest::BufferMatches(reference.WithLine(30, 100, c.drawn)));
    EXPECT_FALSE(CharTyped()) << "Enter's character was left for ReadChar";
    EXPECT_EQ(ReadKey().Code, 'Z') << "ReadKey gave a key of the line";
}

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LineRead, ::testing::ValuesIn(lineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Typed, ReadLineUsesCharactersTypedBeforeIt) {
    ASSERT_TRUE(Typing().Text(U"early").Key(VK_RETURN).Send());
    // Enter's release is the last event, so the whole line is queued before ReadLine is called.
    ASSERT_TRUE(Becomes([] { return LastKeyWas(VK_RETURN, false); }));
    const auto rescue = graphtest::CloseAfter(10000);
    EXPECT_EQ(ReadLine(0, 0, 10), u8"early");
    EXPECT_FALSE(rescue.Fired());
    EXPECT_FALSE(KeyPressed()) << "the presses of the line were left for ReadKey";
}

// Characters sent alone, with no key message, as another program or an input
// method sends them: a line they end drops only its own characters and those
// before them, and those that come after it are read.
struct AloneCase {
    const char* name;
    std::u16string before; // sent before the line is read
    std::u16string after;  // sent once it has been read
    std::u8string line;
    std::u32string left; // what ReadChar then gives
};

void PrintTo(const AloneCase& c, std::ostream* out) {
    *out << c.name;
}

class AloneCharacters : public Typed, public ::testing::WithParamInterface<AloneCase> {};

void PostUnits(std::u16string_view units) {
    for (const char16_t unit : units)
        PostMessageW(GraphState.WindowHandle, WM_CHAR, unit, 1);
}

TEST_P(AloneCharacters, AreDroppedOnlyUpToTheLinesEnd) {
    const AloneCase& c = GetParam();
    PostUnits(c.before);
    const auto rescue = graphtest::CloseAfter(10000);
    EXPECT_EQ(ReadLine(0, 0, 20), c.line);
    ASSERT_FALSE(rescue.Fired()) << "ReadLine did not end on the Enter sent alone";
    PostUnits(c.after);
    for (const char32_t expected : c.left) {
        const std::optional<char32_t> character = NextChar();
        ASSERT_TRUE(character.has_value())
            << "U+" << std::hex << static_cast<std::uint32_t>(expected) << " was dropped";
        EXPECT_EQ(static_cast<std::uint32_t>(*character), static_cast<std::uint32_t>(expected));
    }
    ASSERT_TRUE(AllHandled());
    EXPECT_FALSE(CharTyped());
}

const AloneCase aloneCases[] = {
    {"SentAfterTheLine", u"ab\r", u"cd", u8"ab", U"cd"},
    {"SentBehindTheEnter", u"ab\rcd", u"", u8"ab", U"cd"},
    {"APairSentAfterTheLine", u"\r", u"\xD83D\xDE00!", u8"", U"\U0001F600!"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AloneCharacters, ::testing::ValuesIn(aloneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture as the drawing target does not take the line: it is echoed on the canvas.
TEST_F(Typed, ReadLineEchoesOnTheCanvasWhileAPictureIsTheTarget) {
    Background();
    LineReference reference;
    ASSERT_TRUE(Typing().Text(U"early").Key(VK_RETURN).Send());
    ASSERT_TRUE(Becomes([] { return LastKeyWas(VK_RETURN, false); }));
    ASSERT_TRUE(BeginPicture(64, 32));
    const auto rescue = graphtest::CloseAfter(10000);
    EXPECT_EQ(ReadLine(30, 100, 10), u8"early");
    const GraphPicture picture = EndPicture();
    EXPECT_FALSE(rescue.Fired());
    for (const GraphColor pixel : picture.Pixels)
        ASSERT_EQ(pixel, GraphNoColor) << "the line was drawn on the picture";
    EXPECT_TRUE(graphtest::BufferMatches(reference.WithLine(30, 100, L"early")));
}

// What the window shows, read back through its own device context.
std::vector<std::uint32_t> WindowPixels() {
    graphtest::ReferenceDC copy(640, 480);
    // A context from GetDC must be given back with ReleaseDC.
    const HDC window = GetDC(GraphState.WindowHandle);
    BitBlt(copy.dc(), 0, 0, 640, 480, window, 0, 0, SRCCOPY);
    ReleaseDC(GraphState.WindowHandle, window);
    return graphtest::Pixels(copy.dc());
}

TEST_F(Typed, ReadLineShowsTheCaretAfterTheTextUntilTheWindowCloses) {
    Background();
    LineReference reference;
    const HDC expected = reference.WithLine(30, 100, L"ab");
    // Measured in the reference's own context, which has the same font selected, so the caret's
    // place follows from the real text width.
    SIZE extent{};
    GetTextExtentPoint32W(expected, L"ab", 2, &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(expected, &metrics);
    // One pixel wide, directly after the text and as high as the font. FillRect leaves out the
    // right and bottom edges, so only the column at 30 + extent.cx is filled.
    const RECT caret{30 + extent.cx, 100, 31 + extent.cx, 100 + metrics.tmHeight};
    const HBRUSH brush = CreateSolidBrush(GetTextColor(expected));
    FillRect(expected, &caret, brush);
    DeleteObject(brush);
    // The pixels are copied here, before the typing starts, so the other thread compares plain
    // data.
    const std::vector<std::uint32_t> withCaret = graphtest::Pixels(expected);

    // The window is closed with the line still open, once it shows the caret.
    bool shown = false;
    const Outside typist([&] {
        Sleep(100);
        Typing().Text(U"ab").Send();
        // Written before the close is posted. ReadLine returns only because of that close, so this
        // thread reads the value after it is set.
        shown = Becomes([&] { return WindowPixels() == withCaret; });
        PostMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
    });
    // A line cut off by the close still returns what was typed so far.
    EXPECT_EQ(ReadLine(30, 100, 10), u8"ab");
    EXPECT_FALSE(GraphOpen()) << "ReadLine returned before the window was closed";
    EXPECT_TRUE(shown) << "the window never showed the line with its caret";
}

TEST(ClosedWindow, EndsTheReadsThatWaitAndGraphOpenTurnsFalse) {
    // Shown, so that the reads wait for input.
    ShowGraph();
    ASSERT_TRUE(IsWindowVisible(GraphState.WindowHandle));
    // The delay lets ReadKey start waiting first, so the close has to wake a read in progress.
    const Outside closer([] {
        Sleep(300);
        PostMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
    });
    const GraphKey key = ReadKey();
    EXPECT_FALSE(GraphOpen()) << "ReadKey returned before the window was closed";
    EXPECT_EQ(key.Code, 0);
    EXPECT_EQ(key.Character, 0);
    // The window is closed by now, so these reads find empty queues and return their empty values
    // without waiting.
    EXPECT_EQ(ReadClick().Button, -1);
    EXPECT_EQ(ReadChar(), 0u);
    EXPECT_EQ(ReadLine(0, 0, 10), u8"");
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(MouseClicked());
    EXPECT_FALSE(CharTyped());
}

TEST_F(Typed, AfterCloseGraphReadsGiveWhatIsQueuedThenReturnAtOnce) {
    ASSERT_TRUE(Typing().Key('Q').Send());
    // The key must have been handled before the window goes away, so that both its press and its
    // character are queued.
    ASSERT_TRUE(Becomes([] { return LastKeyWas('Q', false); }));
    ASSERT_TRUE(CloseGraph());
    // If one of the reads below did wait, closing the window would end it, and Fired would report
    // it.
    const auto rescue = graphtest::CloseAfter(5000);
    EXPECT_EQ(ReadKey().Code, 'Q');
    // One key fills two queues: reading its press leaves its character for ReadChar.
    EXPECT_EQ(ReadChar(), U'q');
    EXPECT_EQ(ReadKey().Code, 0);
    EXPECT_EQ(ReadChar(), 0u);
    EXPECT_EQ(ReadClick().Button, -1);
    EXPECT_EQ(ReadLine(0, 0, 10), u8"");
    EXPECT_FALSE(rescue.Fired()) << "a read waited after CloseGraph";
    // CloseGraph does not count as closing the window by the user: GraphOpen stays true, unlike
    // after WM_CLOSE.
    EXPECT_TRUE(GraphOpen());
}

} // namespace
