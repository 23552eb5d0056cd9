// Text and fonts: what WriteText hands the platform, the background box, the
// rotated font, and the font request built from SelectFont's arguments.
#include "ArgumentCases.h"
#include "DrawingSupport.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace drawingtest;
using graphtest::BufferMatches;
using graphtest::BufferPixels;
using graphtest::FreshBuffer;
using graphtest::ReferenceDC;

// Draws and measures text through the library, does the same through GDI on a separate reference
// device context, and compares pixels or extents. Paired cases start both sides from canvases of
// equal size and colour, so a difference comes from the text call or the state set just before it.
// Fonts are checked as the LOGFONT that FontRequest builds, as the face the buffer really holds,
// and by what they draw. Font, colours and brush belong to the shared buffer, so a test that draws
// or measures calls FreshBuffer before it selects anything. The last tests push lengths and widths
// past INT32_MAX.
constexpr std::uint32_t GreyPixel = 0xC0C0C0;

// Builds the expected font without calling FontRequest, so that the two can be compared field by
// field. Flags are 0 or 1, and escapement is in tenths of a degree.
LOGFONTA Request(const char* face, LONG height, LONG weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, LONG escapement) {
    // Zeroing sets lfWidth and lfOrientation, which are not assigned below, and the bytes after
    // the face name, which FillsEveryField compares as well.
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfEscapement = escapement;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikeOut;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // LF_FACESIZE is 32 and counts the terminator, so at most 31 characters of the face are
    // copied.
    lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
    return font;
}

// Takes the same structure that the FontRequest tests check, so drawing and field tests share one
// definition of the expected font.
void UseFont(HDC dc, const LOGFONTA& request) {
    Use(dc, CreateFontIndirectA(&request));
}

// The reference side of SetHollowBrush. TextOut fills its box according to the background mode,
// not the brush, so the null brush alone would leave the box in place.
void Transparent(HDC dc) {
    Use(dc, Brush(BS_NULL, Black));
    SetBkMode(dc, TRANSPARENT);
}

// One drawing expressed twice: library draws into the buffer, reference draws the same thing with
// GDI calls. The name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct TextCase {
    std::string name;
    std::function<void()> library;
    std::function<void(HDC)> reference;
    // Whether the default white box behind the text may show on the grey page.
    bool box;
};

// The last value of each row is false where no white pixel may appear, either because there is no
// box or because the box has another colour.
const TextCase textCases[] = {
    {"DefaultFontOnOpaqueWhiteBox", [] { WriteText(200, 100, "Abracadabra"); },
     [](HDC dc) { TextOutA(dc, 200, 100, "Abracadabra", 11); }, true},
    {"ColoursAndBackgroundBox",
     [] {
         // The brush colour also becomes the colour of the text's box. The box here is green, so
         // the row expects no white pixels even though a box is drawn.
         SetBrushColor(Green);
         SetFontColor(Red);
         WriteText(10, 50, "Abracadabra");
     },
     [](HDC dc) {
         Use(dc, Brush(BS_SOLID, Green));
         // TextOut paints its box in the background colour and ignores the brush, so without this
         // call the reference would show a white box.
         SetBkColor(dc, Green);
         SetTextColor(dc, Red);
         TextOutA(dc, 10, 50, "Abracadabra", 11);
     },
     false},
    {"HollowBrushLeavesNoBox",
     [] {
         SetHollowBrush();
         SetFontColor(Blue);
         WriteText(200, 100, "Abracadabra");
     },
     [](HDC dc) {
         Transparent(dc);
         SetTextColor(dc, Blue);
         TextOutA(dc, 200, 100, "Abracadabra", 11);
     },
     false},
    {"EscapementFontRotates",
     [] {
         SetHollowBrush();
         SetFontColor(Yellow);
         // Escapement counts tenths of a degree counter-clockwise: 450 turns the baseline by 45
         // degrees.
         SelectFont("Arial", 14, 400, false, false, false, 450);
         WriteText(300, 100, "Abracadabra");
     },
     [](HDC dc) {
         Transparent(dc);
         SetTextColor(dc, Yellow);
         UseFont(dc, Request("Arial", 14, 400, 0, 0, 0, 450));
         TextOutA(dc, 300, 100, "Abracadabra", 11);
     },
     false},
    {"StyledFont",
     [] {
         SelectFont("Courier New", 20, 700, true, true, true, 0);
         WriteText(50, 200, "Abracadabra");
     },
     [](HDC dc) {
         UseFont(dc, Request("Courier New", 20, 700, 1, 1, 1, 0));
         TextOutA(dc, 50, 200, "Abracadabra", 11);
     },
     true},
    // The short forms and the u8 faces, against the platform's CreateFont with
    // every argument written out.
    {"ShortFormIsPlainUprightFont",
     [] {
         // Leaves out weight, flags and escapement, which must then act as 400 (FW_NORMAL), false
         // and 0.
         SelectFont("Courier New", 20);
         WriteText(50, 200, "Abracadabra");
     },
     [](HDC dc) {
         Use(dc, CreateFontA(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "Courier New"));
         TextOutA(dc, 50, 200, "Abracadabra", 11);
     },
     true},
    {"Utf8ShortForm",
     [] {
         SelectFont(u8"Liberation Serif", 28);
         WriteText(50, 200, u8"Grüße");
     },
     [](HDC dc) {
         Use(dc, CreateFontW(28, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"Liberation Serif"));
         // Five is the number of UTF-16 units; the same word takes seven bytes in UTF-8. The
         // escapes keep the expected text independent of the source file's encoding.
         TextOutW(dc, 50, 200, L"Gr\u00FC\u00DFe", 5);
     },
     true},
    {"Utf8SevenArgumentForm",
     [] {
         SetHollowBrush();
         SelectFont(u8"Liberation Sans", 24, 700, true, true, true, 300);
         WriteText(200, 300, u8"Grüße");
     },
     [](HDC dc) {
         Transparent(dc);
         // Width comes second, then escapement (300, or 30 degrees), then orientation, which stays
         // 0 although the text is turned, as in FontRequest. FW_BOLD is the 700 passed to
         // SelectFont.
         Use(dc, CreateFontW(24, 0, 300, 0, FW_BOLD, TRUE, TRUE, TRUE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"Liberation Sans"));
         TextOutW(dc, 200, 300, L"Gr\u00FC\u00DFe", 5);
     },
     false},
};

// The text arguments the bad-input suite shares, on the default opaque white
// box, which shows wherever something is drawn; empty text draws nothing.
std::vector<TextCase> AllTextCases() {
    // Copies the fixed rows first and then adds one row for each shared text argument, so both
    // kinds run through the same test.
    std::vector<TextCase> all(std::begin(textCases), std::end(textCases));
    for (const graphtest::TextArgument& argument : graphtest::TextArguments) {
        // The lambdas capture this view and not the characters, so the shared table has to outlive
        // the tests that run later.
        const std::string_view text = argument.text;
        all.push_back({argument.name, [text] { WriteText(10, 10, text); },
                       [text](HDC dc) {
                           // The length is passed explicitly, so the view needs no terminator and
                           // a NUL inside it does not end the text.
                           if (!text.empty())
                               TextOutA(dc, 10, 10, text.data(), static_cast<int>(text.size()));
                       },
                       !text.empty()});
    }
    return all;
}

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the structure.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

// On a grey page, so that a white background box shows.
class Text : public ::testing::TestWithParam<TextCase> {
  protected:
    // Size and colour must equal those of the reference below, or the comparison would fail before
    // any text is drawn.
    void SetUp() override { FreshBuffer(640, 480, Grey); }

    ReferenceDC reference{640, 480, Grey};
};

// Two checks: the buffer must equal the reference, and the count of white pixels must agree with
// the row. The second looks at the buffer alone, so it also catches both drawings making the same
// mistake about the box.
TEST_P(Text, MatchesTextOut) {
    const TextCase& c = GetParam();
    c.library();
    c.reference(reference.dc());
    EXPECT_TRUE(BufferMatches(reference.dc()));
    const std::vector<std::uint32_t> pixels = BufferPixels();
    // For HollowBrushLeavesNoBox the count must be 0, so the comparison gives false and equals
    // c.box; one white pixel would fail the row.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFu) > 0, c.box);
}

INSTANTIATE_TEST_SUITE_P(Cases, Text, ::testing::ValuesIn(AllTextCases()),
                         [](const auto& info) { return info.param.name; });

// Independent of the reference: the text's far end lies up and to the right
// of the point it starts from.
TEST(EscapementFont, TextRisesToTheRight) {
    FreshBuffer(640, 480, Grey);
    // With no box, every pixel that is not grey belongs to a letter, which the scan below relies
    // on.
    SetHollowBrush();
    SelectFont("Arial", 14, 400, false, false, false, 450);
    WriteText(300, 200, "Abracadabra");
    const std::vector<std::uint32_t> pixels = BufferPixels();
    // The limits start inside out, so the first text pixel replaces them all. If right is still -1
    // afterwards, nothing was drawn.
    LONG left = 640, right = -1, top = 480, bottom = -1, yAtRight = -1;
    for (LONG y = 0; y < 480; ++y) {
        for (LONG x = 0; x < 640; ++x) {
            // Pixels lie row by row: the start point (300, 200) is at index 200 * 640 + 300 =
            // 128300.
            if (pixels[static_cast<std::size_t>(y * 640 + x)] == GreyPixel)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            // Rows are scanned downwards and the test is strict, so yAtRight ends as the topmost
            // text row in the rightmost column.
            if (x > right) {
                right = x;
                yAtRight = y;
            }
        }
    }
    ASSERT_GE(right, 0) << "no text drawn";
    // The limits are loose on purpose, so they hold for different glyph shapes. Text may reach 5
    // pixels left of x = 300 and 15 below y = 200, but it must climb above y = 170, and its right
    // end must lie above y = 180. Text turned the other way would fail the last two, because y
    // grows downwards.
    EXPECT_GE(left, 295);
    EXPECT_GT(right - left, 30);
    EXPECT_LE(bottom, 215);
    EXPECT_LT(top, 170);
    EXPECT_LT(yAtRight, 180);
}

// Compares all 32 bytes of the face, so leftovers behind the terminator fail too. The expected
// name must fit into LF_FACESIZE, since it is copied without a length check.
void ExpectFace(const LOGFONTA& font, const char* expected) {
    std::array<char, LF_FACESIZE> face{};
    std::memcpy(face.data(), expected, std::strlen(expected));
    EXPECT_EQ(std::memcmp(font.lfFaceName, face.data(), LF_FACESIZE), 0)
        << "face is \"" << std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE))
        << "\"";
}

// The rows cover a turned font, all flags with negative values, and zeros throughout. A negative
// height asks for character height instead of cell height, and -900 turns the text 90 degrees
// clockwise; both signs must survive.
TEST(FontRequest, FillsEveryField) {
    const struct {
        const char* name;
        LOGFONTA request;
        LOGFONTA expected;
    } cases[] = {
        {"TourArial", FontRequest("Arial", 14, 400, false, false, false, 450),
         Request("Arial", 14, 400, 0, 0, 0, 450)},
        {"AllFlags", FontRequest("Times New Roman", -12, 700, true, true, true, -900),
         Request("Times New Roman", -12, 700, 1, 1, 1, -900)},
        {"EmptyDefaults", FontRequest("", 0, 0, false, false, false, 0),
         Request("", 0, 0, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LOGFONTA& r = c.request;
        const LOGFONTA& e = c.expected;
        EXPECT_EQ(r.lfHeight, e.lfHeight);
        EXPECT_EQ(r.lfWidth, 0);
        EXPECT_EQ(r.lfEscapement, e.lfEscapement);
        EXPECT_EQ(r.lfOrientation, 0);
        EXPECT_EQ(r.lfWeight, e.lfWeight);
        EXPECT_EQ(r.lfItalic, e.lfItalic);
        EXPECT_EQ(r.lfUnderline, e.lfUnderline);
        EXPECT_EQ(r.lfStrikeOut, e.lfStrikeOut);
        // Written as numbers and not with the macros Request uses: 1 is DEFAULT_CHARSET and 2 is
        // PROOF_QUALITY. The default precisions, pitch and family are 0.
        EXPECT_EQ(r.lfCharSet, 1);
        EXPECT_EQ(r.lfOutPrecision, 0);
        EXPECT_EQ(r.lfClipPrecision, 0);
        EXPECT_EQ(r.lfQuality, 2);
        EXPECT_EQ(r.lfPitchAndFamily, 0);
        EXPECT_EQ(std::memcmp(r.lfFaceName, e.lfFaceName, LF_FACESIZE), 0);
    }
}

// The face of the font the buffer holds, as the platform keeps it.
std::wstring SelectedFace() {
    // The wide structure is needed because an ANSI one would lose characters outside the code
    // page. If nothing fills it, the zeroed face comes back as an empty string and the comparison
    // fails.
    LOGFONTW font{};
    WithBuffer(
        [&](HDC buffer) { GetObjectW(GetCurrentObject(buffer, OBJ_FONT), sizeof font, &font); });
    return font.lfFaceName;
}

// A face beyond the ANSI code page reaches the platform whole, in both u8 forms.
TEST(Utf8Face, ReachesThePlatformUnchanged) {
    FreshBuffer();
    SelectFont(u8"MS ゴシック", 20);
    // GetObject returns the font as it was requested, so the face need not be installed for this
    // to hold.
    EXPECT_EQ(SelectedFace(), L"MS \u30B4\u30B7\u30C3\u30AF");
    // These first two letters are full-width characters, not ASCII, and must not be folded into
    // their plain forms.
    SelectFont(u8"Ｍｓ 明朝", 20, 700, false, false, false, 0);
    EXPECT_EQ(SelectedFace(), L"\uFF2D\uFF53 \u660E\u671D");
}

// The room is 31 UTF-16 units, and a character outside the basic plane takes two. Thirty letters
// plus such a pair make 32 units: a plain cut would keep half the pair, so the whole pair goes and
// 30 remain. With 29 letters the pair ends exactly at 31 and stays.
TEST(FontRequest, WideFaceIsCut31UnitsOrAtNulNeverInsideACharacter) {
    const std::wstring thirty(30, L'a');
    const struct {
        const char* name;
        // AtNul is built with an explicit length of 6; otherwise the string would already end at
        // the NUL and the library's own cut would go untested.
        std::wstring given, face;
    } cases[] = {
        {"Short", L"Arial", L"Arial"},
        {"AtNul", std::wstring(L"Ari\0al", 6), L"Ari"},
        {"LongCutTo31", thirty + L"bcd", thirty + L"b"},
        {"PairAcrossTheCut", thirty + L"\U0001F600", thirty},
        {"PairInsideTheRoom", std::wstring(29, L'a') + L"\U0001F600",
         std::wstring(29, L'a') + L"\U0001F600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LOGFONTW font =
            FontRequest(std::wstring_view(c.given), 14, 400, false, false, false, 0);
        EXPECT_EQ(std::wstring(font.lfFaceName), c.face);
        EXPECT_EQ(font.lfWeight, 400);
        EXPECT_EQ(font.lfQuality, PROOF_QUALITY);
    }
}

// The bad-input suite selects the same faces and checks the font it gets.
TEST(FontRequest, FaceNameIsCutTo31CharactersOrAtNul) {
    for (const graphtest::FaceNameCase& c : graphtest::FaceNames) {
        SCOPED_TRACE(c.name);
        ExpectFace(FontRequest(c.given, 14, 400, false, false, false, 0), c.face);
    }
}

// The fonts the measurements are checked in; nullptr face: the buffer's default.
struct FontCase {
    // With nullptr, SelectOnBoth ignores the remaining fields of the row.
    const char* face;
    LONG height, weight;
    BYTE italic;
    LONG escapement;
};

const FontCase measuredFonts[] = {
    {nullptr, 0, 0, 0, 0},
    {"Arial", 14, 400, 0, 0},
    {"Courier New", 20, 700, 1, 0},
    {"Liberation Serif", 28, 400, 0, 0},
    {"Liberation Sans", 16, 700, 0, 300},
};

// Puts the same font on the buffer and on the reference. For a nullptr face it changes neither, so
// that row depends on both starting with the same default font.
void SelectOnBoth(const FontCase& f, HDC reference) {
    if (!f.face)
        return;
    SelectFont(f.face, f.height, f.weight, f.italic != 0, false, false, f.escapement);
    UseFont(reference, Request(f.face, f.height, f.weight, f.italic, 0, 0, f.escapement));
}

SIZE ExtentA(HDC dc, std::string_view text) {
    // Starts at -1 so that a failed call cannot pass for a measured extent of 0.
    SIZE size{-1, -1};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

// The length counts UTF-16 units, so a character outside the basic plane counts as two.
SIZE ExtentW(HDC dc, std::wstring_view text) {
    SIZE size{-1, -1};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

TEST(TextMeasure, EqualsThePlatformExtentInEveryFont) {
    // The explicit length keeps the NUL and the B behind it in the text; the empty text must also
    // agree with what the platform reports.
    const std::string_view texts[] = {"Abracadabra", "iiiWWW", std::string_view("A\0B", 3), ""};
    for (const FontCase& f : measuredFonts) {
        SCOPED_TRACE(f.face ? f.face : "default font");
        // A new buffer for each font keeps the previous row's selection out of this one.
        FreshBuffer();
        ReferenceDC reference;
        SelectOnBoth(f, reference.dc());
        for (const std::string_view text : texts) {
            SCOPED_TRACE(std::string(text));
            const SIZE expected = ExtentA(reference.dc(), text);
            EXPECT_EQ(TextWidth(text), expected.cx);
            EXPECT_EQ(TextHeight(text), expected.cy);
        }
        // These two checks do not use the reference, so they fail if both sides measured nothing.
        EXPECT_GT(TextWidth("Abracadabra"), TextWidth("Abra"));
        EXPECT_GT(TextHeight("Abracadabra"), 0);
        const SIZE wide = ExtentW(reference.dc(), L"Gr\u00FC\u00DFe \u65E5\u672C");
        EXPECT_EQ(TextWidth(u8"Grüße 日本"), wide.cx);
        EXPECT_EQ(TextHeight(u8"Grüße 日本"), wide.cy);
    }
}

// Text is one line: a line break or a tab is a character with a width of its
// own (the font's box), and adds no line.
TEST(TextMeasure, LineBreakAndTabAreCharactersOnOneLine) {
    for (const FontCase& f : measuredFonts) {
        SCOPED_TRACE(f.face ? f.face : "default font");
        FreshBuffer();
        // The temporary reference lives until the end of this statement. It only satisfies the
        // helper; the checks below read the buffer's font.
        SelectOnBoth(f, ReferenceDC().dc());
        EXPECT_EQ(TextHeight("a\nb"), TextHeight("a"));
        EXPECT_EQ(TextHeight(u8"a\nb"), TextHeight(u8"a"));
        EXPECT_GT(TextWidth("a\nb"), TextWidth("ab"));
        EXPECT_GT(TextWidth("a\tb"), TextWidth("ab"));
    }
}

TEST(TextMeasure, CentredTextMatchesTextOutAtTheSameX) {
    for (const FontCase& f : measuredFonts) {
        SCOPED_TRACE(f.face ? f.face : "default font");
        FreshBuffer(640, 480, Grey);
        ReferenceDC reference(640, 480, Grey);
        SelectOnBoth(f, reference.dc());
        const std::string_view title = "sin x and a damped sine";
        // Halving drops an odd pixel: on a 640 canvas a width of 141 gives 499 / 2 = 249.
        const std::int32_t x = (GraphWidth() - TextWidth(title)) / 2;
        const std::int32_t y = (GraphHeight() - TextHeight(title)) / 2;
        WriteText(x, y, title);
        const SIZE extent = ExtentA(reference.dc(), title);
        // Works out the position again from the platform's extent, so a wrong TextWidth shows up
        // as a number and not only as shifted pixels.
        EXPECT_EQ(x, (640 - extent.cx) / 2);
        TextOutA(reference.dc(), (640 - extent.cx) / 2, (480 - extent.cy) / 2, title.data(),
                 static_cast<int>(title.size()));
        EXPECT_TRUE(BufferMatches(reference.dc()));
    }
}

struct Utf8Case {
    const char* name;
    std::u8string_view text;
    // What the platform's conversion makes of it, written out by hand.
    std::wstring_view wide;
};

// Ill-formed bytes become U+FFFD, and the valid text around them survives. A lead byte followed by
// "(" gives one replacement and keeps the "(", two stray continuation bytes give two, and a
// three-byte character cut after its second byte gives one.
const Utf8Case utf8Cases[] = {
    {"Umlauts", u8"Grüße", L"Gr\u00FC\u00DFe"},
    {"Japanese", u8"日本", L"\u65E5\u672C"},
    {"FourByteCharacter", u8"a\U0001F600b", L"a\U0001F600b"},
    {"LoneByteFF",
     u8"a\xFF"
     "b",
     L"a\uFFFDb"},
    {"LeadByteWithoutContinuation", u8"\xC3(", L"\uFFFD("},
    {"ContinuationBytesAlone", u8"x\x80\x80y", L"x\uFFFD\uFFFDy"},
    {"TruncatedAtTheEnd", u8"ab\xE6\x97", L"ab\uFFFD"},
    {"NulInside", std::u8string_view(u8"A\0B", 3), std::wstring_view(L"A\0B", 3)},
};

void PrintTo(const Utf8Case& c, std::ostream* out) {
    *out << c.name;
}

class Utf8Text : public ::testing::TestWithParam<Utf8Case> {
  protected:
    // The font is selected after FreshBuffer and requested identically on the reference, so only
    // the handling of the text can differ.
    void SetUp() override {
        FreshBuffer(640, 480, Grey);
        SelectFont("Liberation Sans", 24, 400, false, false, false, 0);
        UseFont(reference.dc(), Request("Liberation Sans", 24, 400, 0, 0, 0, 0));
    }

    ReferenceDC reference{640, 480, Grey};
};

TEST_P(Utf8Text, DrawnAndMeasuredLikeTheWideCall) {
    const Utf8Case& c = GetParam();
    WriteText(20, 30, c.text);
    // The length comes from the view, so the NulInside row also passes the character behind the
    // NUL.
    TextOutW(reference.dc(), 20, 30, c.wide.data(), static_cast<int>(c.wide.size()));
    EXPECT_TRUE(BufferMatches(reference.dc()));
    const SIZE extent = ExtentW(reference.dc(), c.wide);
    EXPECT_EQ(TextWidth(c.text), extent.cx);
    EXPECT_EQ(TextHeight(c.text), extent.cy);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Text, ::testing::ValuesIn(utf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bytes drawn as ANSI text would look different: the u8 overload is the
// one that a u8 literal picks.
TEST(Utf8Text, DiffersFromTheSameBytesAsAnsiText) {
    FreshBuffer(640, 480, Grey);
    ReferenceDC reference(640, 480, Grey);
    WriteText(20, 30, u8"Grüße");
    // Seven bytes: G, r, two for each of the two non-ASCII letters, and e. The literal is split
    // before the e because it would otherwise be read as another hex digit.
    TextOutA(reference.dc(), 20, 30,
             "Gr\xC3\xBC\xC3\x9F"
             "e",
             7);
    EXPECT_FALSE(BufferMatches(reference.dc()));
}

TEST(NoBuffer, TextMeasuresZeroAndDrawsNothing) {
    FreshBuffer();
    {
        // The inner block ends this object's life before the comparison below reads the buffer
        // again.
        const WithoutBuffer gone;
        EXPECT_EQ(TextWidth("Abracadabra"), 0);
        EXPECT_EQ(TextHeight("Abracadabra"), 0);
        EXPECT_EQ(TextWidth(u8"Grüße"), 0);
        EXPECT_EQ(TextHeight(u8"Grüße"), 0);
        WriteText(10, 10, u8"Grüße");
    }
    ReferenceDC untouched;
    EXPECT_TRUE(BufferMatches(untouched.dc()));
}

} // namespace

namespace {

using namespace drawingtest;
using graphtest::BufferMatches;
using graphtest::FreshBuffer;
using graphtest::ReferenceDC;

// The platform's extent of a short text in the buffer's current font.
SIZE PlatformExtent(const char* text) {
    // Held while GraphState.BufferDC is in use and released on return, so callers must not expect
    // the lock to stay held.
    BufferGuard guard;
    SIZE size{};
    GetTextExtentPoint32A(GraphState.BufferDC, text, lstrlenA(text), &size);
    return size;
}

SIZE PlatformExtent(const wchar_t* text) {
    BufferGuard guard;
    SIZE size{};
    // lstrlenW counts UTF-16 units, so the single character U+1F600 is passed with length 2.
    GetTextExtentPoint32W(GraphState.BufferDC, text, lstrlenW(text), &size);
    return size;
}

std::string Repeated(const char* unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// Texts whose width at the font's widest character passes INT32_MAX, where
// one platform call would wrap: measured exactly below INT32_MAX and as
// INT32_MAX above, in a font 2000 pixels high.
TEST(TextMeasure, LongTextsAddUpIn64BitsAndStopAtInt32Max) {
    FreshBuffer();
    SelectFont("Arial", 2000, 400, false, false, false, 0);
    const SIZE w = PlatformExtent("W");
    const SIZE pair = PlatformExtent("Wi");
    // Shows that the large font is really selected; with a small one the widths below would stay
    // far from the limit.
    ASSERT_GT(w.cx, 1000);

    // Two million W: about 3.7e9 pixels, which the platform wraps.
    const std::string many(2'000'000, 'W');
    EXPECT_EQ(TextWidth(many), INT32_MAX);
    EXPECT_EQ(TextHeight(many), w.cy);

    // Just below INT32_MAX, of two different widths.
    const std::size_t pairs = static_cast<std::size_t>(INT32_MAX / pair.cx) - 1;
    const std::string below = Repeated("Wi", pairs);
    EXPECT_EQ(TextWidth(below), static_cast<std::int64_t>(pairs) * pair.cx);
    EXPECT_EQ(TextHeight(below), pair.cy);
    // ASCII bytes are also valid UTF-8, so the u8 overload must arrive at the same sum.
    EXPECT_EQ(
        TextWidth(std::u8string_view(reinterpret_cast<const char8_t*>(below.data()), below.size())),
        static_cast<std::int64_t>(pairs) * pair.cx);
}

// UTF-8 texts are measured in pieces of UTF-16 too: exactly below INT32_MAX,
// with characters outside the basic plane (two UTF-16 units each) and one in
// front to shift where the pieces end, and as INT32_MAX above.
TEST(TextMeasure, LongUtf8TextsAddUpIn64BitsAndStopAtInt32Max) {
    FreshBuffer();
    SelectFont("Arial", 2000, 400, false, false, false, 0);
    const SIZE face = PlatformExtent(L"\U0001F600");
    const SIZE a = PlatformExtent(L"a");
    ASSERT_GT(face.cx, 0);
    // The width of the a is taken off first, so the text with the extra a in front also stays
    // below INT32_MAX.
    const std::size_t count = static_cast<std::size_t>((INT32_MAX - a.cx) / face.cx) - 1;
    const std::string faces = Repeated("\xF0\x9F\x98\x80", count);
    // Returns a view of its argument. The temporaries passed below live until the end of the full
    // expression, so they outlast the measuring call.
    const auto utf8 = [](const std::string& text) {
        return std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size());
    };
    EXPECT_EQ(TextWidth(utf8(faces)), static_cast<std::int64_t>(count) * face.cx);
    // The a moves each pair by one unit, so a piece that ended between two characters before would
    // now end inside one if the cut ignored pairs.
    EXPECT_EQ(TextWidth(utf8("a" + faces)), static_cast<std::int64_t>(count) * face.cx + a.cx);
    EXPECT_EQ(TextWidth(utf8(faces + faces)), INT32_MAX);
    EXPECT_EQ(TextHeight(utf8(faces + faces)), face.cy);
}

// One rule for both kinds of text: more bytes than INT32_MAX are refused
// whole. The bytes are reserved but inaccessible, so any read of them crashes.
TEST(LongText, OverInt32MaxBytesDrawsNothingAndMeasuresZero) {
    if constexpr (sizeof(void*) < 8)
        GTEST_SKIP() << "a 32-bit process has no room for such a text";
    // Added in size_t, because the sum 2147483648 does not fit into a 32-bit int.
    const std::size_t size = std::size_t{INT32_MAX} + 1;
    void* const reserved = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(reserved, nullptr);
    const std::string_view ansi(static_cast<const char*>(reserved), size);
    const std::u8string_view utf8(static_cast<const char8_t*>(reserved), size);
    FreshBuffer();
    EXPECT_EQ(TextWidth(ansi), 0);
    EXPECT_EQ(TextHeight(ansi), 0);
    EXPECT_EQ(TextWidth(utf8), 0);
    EXPECT_EQ(TextHeight(utf8), 0);
    WriteText(0, 0, ansi);
    WriteText(0, 0, utf8);
    ReferenceDC untouched;
    EXPECT_TRUE(BufferMatches(untouched.dc()));
    // MEM_RELEASE requires a size of 0 and frees the whole reservation.
    VirtualFree(reserved, 0, MEM_RELEASE);
}

} // namespace
