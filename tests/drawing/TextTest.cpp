// Text and fonts: what WriteText hands the platform, the background box, the
// rotated font, and the font request built from SelectFont's arguments.
#include "ArgumentCases.h"
#include "DrawingSupport.h"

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

constexpr std::uint32_t GreyPixel = 0xC0C0C0;

LOGFONTA Request(const char* face, LONG height, LONG weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, LONG escapement) {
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
    lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
    return font;
}

void UseFont(HDC dc, const LOGFONTA& request) {
    Use(dc, CreateFontIndirectA(&request));
}

void Transparent(HDC dc) {
    Use(dc, Brush(BS_NULL, Black));
    SetBkMode(dc, TRANSPARENT);
}

struct TextCase {
    std::string name;
    std::function<void()> library;
    std::function<void(HDC)> reference;
    // Whether the default white box behind the text may show on the grey page.
    bool box;
};

const TextCase textCases[] = {
    {"DefaultFontOnOpaqueWhiteBox", [] { WriteText(200, 100, "Abracadabra"); },
     [](HDC dc) { TextOutA(dc, 200, 100, "Abracadabra", 11); }, true},
    {"ColoursAndBackgroundBox",
     [] {
         SetBrushColor(Green);
         SetFontColor(Red);
         WriteText(10, 50, "Abracadabra");
     },
     [](HDC dc) {
         Use(dc, Brush(BS_SOLID, Green));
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
};

// The text arguments the bad-input suite shares, on the default opaque white
// box, which shows wherever something is drawn; empty text draws nothing.
std::vector<TextCase> AllTextCases() {
    std::vector<TextCase> all(std::begin(textCases), std::end(textCases));
    for (const graphtest::TextArgument& argument : graphtest::TextArguments) {
        const std::string_view text = argument.text;
        all.push_back({argument.name, [text] { WriteText(10, 10, text); },
                       [text](HDC dc) {
                           if (!text.empty())
                               TextOutA(dc, 10, 10, text.data(), static_cast<int>(text.size()));
                       },
                       !text.empty()});
    }
    return all;
}

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

// On a grey page, so that a white background box shows.
class Text : public ::testing::TestWithParam<TextCase> {
  protected:
    void SetUp() override { FreshBuffer(640, 480, Grey); }

    ReferenceDC reference{640, 480, Grey};
};

TEST_P(Text, MatchesTextOut) {
    const TextCase& c = GetParam();
    c.library();
    c.reference(reference.dc());
    EXPECT_TRUE(BufferMatches(reference.dc()));
    const std::vector<std::uint32_t> pixels = BufferPixels();
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFu) > 0, c.box);
}

INSTANTIATE_TEST_SUITE_P(Cases, Text, ::testing::ValuesIn(AllTextCases()),
                         [](const auto& info) { return info.param.name; });

// Independent of the reference: the text's far end lies up and to the right
// of the point it starts from.
TEST(EscapementFont, TextRisesToTheRight) {
    FreshBuffer(640, 480, Grey);
    SetHollowBrush();
    SelectFont("Arial", 14, 400, false, false, false, 450);
    WriteText(300, 200, "Abracadabra");
    const std::vector<std::uint32_t> pixels = BufferPixels();
    LONG left = 640, right = -1, top = 480, bottom = -1, yAtRight = -1;
    for (LONG y = 0; y < 480; ++y) {
        for (LONG x = 0; x < 640; ++x) {
            if (pixels[static_cast<std::size_t>(y * 640 + x)] == GreyPixel)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (x > right) {
                right = x;
                yAtRight = y;
            }
        }
    }
    ASSERT_GE(right, 0) << "no text drawn";
    EXPECT_GE(left, 295);
    EXPECT_GT(right - left, 30);
    EXPECT_LE(bottom, 215);
    EXPECT_LT(top, 170);
    EXPECT_LT(yAtRight, 180);
}

void ExpectFace(const LOGFONTA& font, const char* expected) {
    std::array<char, LF_FACESIZE> face{};
    std::memcpy(face.data(), expected, std::strlen(expected));
    EXPECT_EQ(std::memcmp(font.lfFaceName, face.data(), LF_FACESIZE), 0)
        << "face is \"" << std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE))
        << "\"";
}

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
        EXPECT_EQ(r.lfCharSet, 1);
        EXPECT_EQ(r.lfOutPrecision, 0);
        EXPECT_EQ(r.lfClipPrecision, 0);
        EXPECT_EQ(r.lfQuality, 2);
        EXPECT_EQ(r.lfPitchAndFamily, 0);
        EXPECT_EQ(std::memcmp(r.lfFaceName, e.lfFaceName, LF_FACESIZE), 0);
    }
}

// The bad-input suite selects the same faces and checks the font it gets.
TEST(FontRequest, FaceNameIsCutTo31CharactersOrAtNul) {
    for (const graphtest::FaceNameCase& c : graphtest::FaceNames) {
        SCOPED_TRACE(c.name);
        ExpectFace(FontRequest(c.given, 14, 400, false, false, false, 0), c.face);
    }
}

} // namespace
