// The print layout alone: the area on the canvas, the cursor fitted into it,
// the clusters of a text, the steps that wrapping, control characters and
// scrolling make, and captured bytes decoded. Widths are made up: every glyph
// of these texts is 10 pixels wide and a line is 20 pixels high.
#include "PrintLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace graph::detail;

constexpr std::int32_t Glyph = 10;
constexpr std::int32_t Line = 20;
// Eight glyphs. Stops are counted from the area's left edge, so in Box the first is at 180 and the
// next, at 260, is already past the right edge.
constexpr std::int32_t Tab = 80;

// The clusters of text when each unit is Glyph wide and the units marked '^'
// in marks are combining marks, half as wide: a font that has no glyph for a
// mark draws a box beside its character.
std::vector<PrintCluster> Fixed(std::u16string_view text, std::string_view marks = {}) {
    // Running right edges, one per UTF-16 unit, as Clusters takes them: "ab" gives 10 and 20, an
    // "e" with its mark gives 10 and 15.
    std::vector<std::int32_t> ends;
    std::vector<bool> nonspacing;
    std::int32_t x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // marks is matched to text by unit index and may be shorter; units past its end are
        // ordinary characters.
        const bool mark = i < marks.size() && marks[i] == '^';
        // The second half of a pair adds nothing.
        if (!(text[i] >= 0xDC00 && text[i] < 0xE000))
            x += mark ? Glyph / 2 : Glyph;
        // A low surrogate repeats the end of the high one, so a pair is 10 wide in all and still
        // has one entry per unit.
        ends.push_back(x);
        nonspacing.push_back(mark);
    }
    return Clusters(text, ends, nonspacing);
}

// First and Count are in UTF-16 units, so nine digits and a surrogate pair count 11.
struct Draw {
    std::size_t First;
    std::size_t Count;
    std::int32_t X;
    std::int32_t Y;
};
// A marker rather than a place: GivesItsSteps takes an X of INT32_MIN to mean a scroll, so no
// expected draw may use that X.
constexpr Draw ScrollStep{0, 0, INT32_MIN, INT32_MIN};

// The cursor goes to PlanPrint without FitCursor, so a case must give one that already fits; one
// at the right edge is allowed and wraps.
struct LayoutCase {
    const char* name;
    std::u16string text;
    std::string marks;
    PrintBox area;
    GraphPoint cursor;
    std::vector<Draw> steps;
    GraphPoint end;
};

const PrintBox Box{100, 50, 200, 130}; // ten glyphs wide, four lines high

// In the tab case "a" ends at 110 and the tab moves on to 180; "b" ends at 190 and the next stop,
// 260, is past 200, so "c" starts the next line. In the first mark case "e" would end at exactly
// 200 but its mark at 205, so both wrap and, with the "x", end at 125. Control characters belong
// to no draw step, which is why First jumps over them.
const LayoutCase layoutCases[] = {
    {"OneRunStaysOnItsLine", u"abc", "", Box, {100, 50}, {{0, 3, 100, 50}}, {130, 50}},
    {"WrapsTheGlyphThatWouldPassTheRightEdge",
     u"0123456789ab",
     "",
     Box,
     {100, 50},
     {{0, 10, 100, 50}, {10, 2, 100, 70}},
     {120, 70}},
    {"AGlyphEndingAtTheEdgeStaysAndTheNextWraps",
     u"0123456789",
     "",
     Box,
     {100, 50},
     {{0, 10, 100, 50}},
     {200, 50}},
    {"ACursorAtTheEdgeWrapsItsFirstGlyph", u"x", "", Box, {200, 50}, {{0, 1, 100, 70}}, {110, 70}},
    {"NewLineGoesToTheNextLineStart",
     u"ab\ncd",
     "",
     Box,
     {130, 50},
     {{0, 2, 130, 50}, {3, 2, 100, 70}},
     {120, 70}},
    {"ReturnGoesToThisLineStart",
     u"abc\rX",
     "",
     Box,
     {100, 50},
     {{0, 3, 100, 50}, {4, 1, 100, 50}},
     {110, 50}},
    {"TabGoesToTheNextStopFromTheLeftEdge",
     u"a\tb\tc",
     "",
     Box,
     {100, 50},
     {{0, 1, 100, 50}, {2, 1, 180, 50}, {4, 1, 100, 70}},
     {110, 70}},
    {"TabExactlyOnAStopGoesToTheNextOne",
     u"\t\tx",
     "",
     PrintBox{0, 0, 400, 100},
     {80, 0},
     {{2, 1, 240, 0}},
     {250, 0}},
    {"NewLineOnTheLastLineScrollsOnce",
     u"a\nb",
     "",
     Box,
     {100, 110},
     {{0, 1, 100, 110}, ScrollStep, {2, 1, 100, 110}},
     {110, 110}},
    {"ThreeNewLinesOnTheLastLineScrollThreeTimes",
     u"\n\n\nz",
     "",
     Box,
     {100, 110},
     {ScrollStep, ScrollStep, ScrollStep, {3, 1, 100, 110}},
     {110, 110}},
    {"AWrapOnTheLastLineScrolls",
     u"0123456789A",
     "",
     Box,
     {100, 110},
     {{0, 10, 100, 110}, ScrollStep, {10, 1, 100, 110}},
     {110, 110}},
    {"APairFillingTheLastPlaceStays",
     u"012345678\U0001F600",
     "",
     Box,
     {100, 50},
     {{0, 11, 100, 50}},
     {200, 50}},
    {"APairAtTheWrapPointWrapsWhole",
     u"0123456789\U0001F600",
     "",
     Box,
     {100, 50},
     {{0, 10, 100, 50}, {10, 2, 100, 70}},
     {110, 70}},
    {"ACombiningMarkWrapsWithItsCharacter",
     u"012345678e\u0301x",
     "          ^",
     Box,
     {100, 50},
     {{0, 9, 100, 50}, {9, 3, 100, 70}},
     {125, 70}},
    {"AMarkAfterTheLastFittingCharacterWrapsWithIt",
     u"0123456789e\u0301",
     "           ^",
     Box,
     {100, 50},
     {{0, 10, 100, 50}, {10, 2, 100, 70}},
     {115, 70}},
    {"AreaOfOneCharacterTakesOneAPerLine",
     u"abc",
     "",
     PrintBox{0, 0, 10, 60},
     {0, 0},
     {{0, 1, 0, 0}, {1, 1, 0, 20}, {2, 1, 0, 40}},
     {10, 40}},
    {"EachGlyphWiderThanTheAreaHasALineOfItsOwn",
     u"aW",
     "",
     PrintBox{0, 0, 5, 60},
     {0, 0},
     {{0, 1, 0, 0}, {1, 1, 0, 20}},
     {10, 20}},
};

// The parameterised cases run as Cases/Layout, so the plain tests named Layout further down are a
// suite of their own.
class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, GivesItsSteps) {
    const LayoutCase& c = GetParam();
    const PrintPlan plan = PlanPrint(Fixed(c.text, c.marks), c.cursor, c.area, Line, Tab);
    // Asserted, not expected, because the loop indexes plan.Steps by the case's count.
    ASSERT_EQ(plan.Steps.size(), c.steps.size());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const PrintStep& step = plan.Steps[i];
        const Draw& expected = c.steps[i];
        if (expected.X == INT32_MIN) {
            EXPECT_EQ(step.What, PrintStep::Action::Scroll) << "step " << i;
            continue;
        }
        ASSERT_EQ(step.What, PrintStep::Action::Draw) << "step " << i;
        EXPECT_EQ(step.First, expected.First) << "step " << i;
        EXPECT_EQ(step.Count, expected.Count) << "step " << i;
        EXPECT_EQ(step.X, expected.X) << "step " << i;
        EXPECT_EQ(step.Y, expected.Y) << "step " << i;
    }
    EXPECT_EQ(plan.Cursor.X, c.end.X);
    EXPECT_EQ(plan.Cursor.Y, c.end.Y);
}

// The case names become part of GoogleTest's test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Layout, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AreaCase {
    const char* name;
    PrintRequest request;
    bool some;
    PrintBox box;
};

// A request is left, top, width and height, a box left, top, right and bottom: {10, 20, 30, 40}
// ends at 40 and 60. INT32_MIN + INT32_MAX is -1, left of the canvas, while INT32_MAX + INT32_MAX
// does not fit in 32 bits, so the far edges need a wider sum.
const AreaCase areaCases[] = {
    {"ZeroWidthIsTheWholeCanvas", {10, 10, 0, 50}, true, {0, 0, 640, 480}},
    {"NegativeHeightIsTheWholeCanvas", {10, 10, 50, -1}, true, {0, 0, 640, 480}},
    {"InsideStaysAsAsked", {10, 20, 30, 40}, true, {10, 20, 40, 60}},
    {"WiderThanTheCanvasIsCutToIt", {-100, -50, 10000, 10000}, true, {0, 0, 640, 480}},
    {"Int32ExtremesAreCutToTheCanvas", {0, 0, INT32_MAX, INT32_MAX}, true, {0, 0, 640, 480}},
    {"FromInt32MinEndsLeftOfTheCanvas", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false, {}},
    {"FromInt32MaxStartsRightOfIt", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, false, {}},
    {"OffTheCanvasIsNone", {640, 0, 10, 10}, false, {}},
};

class Area : public ::testing::TestWithParam<AreaCase> {};

TEST_P(Area, IsCutToTheCanvas) {
    const AreaCase& c = GetParam();
    const std::optional<PrintBox> box = PrintAreaOnCanvas(c.request, 640, 480);
    ASSERT_EQ(box.has_value(), c.some);
    if (box) {
        EXPECT_EQ(box->Left, c.box.Left);
        EXPECT_EQ(box->Top, c.box.Top);
        EXPECT_EQ(box->Right, c.box.Right);
        EXPECT_EQ(box->Bottom, c.box.Bottom);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Area, ::testing::ValuesIn(areaCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FitCase {
    const char* name;
    GraphPoint cursor;
    GraphPoint fitted;
};

// Y is held between 50 and 110, the last line start that leaves 20 pixels above the bottom at 130.
// X is raised to the left edge but not lowered to the right one, since PlanPrint wraps a cursor
// out there by itself.
const FitCase fitCases[] = {
    {"InsideStays", {150, 70}, {150, 70}},
    {"LeftOfTheAreaGoesToItsLeftEdge", {-5, 70}, {100, 70}},
    {"AboveGoesToTheTop", {150, 0}, {150, 50}},
    {"BelowGoesToTheLastWholeLine", {150, 1000}, {150, 110}},
    {"PastTheRightEdgeStaysToWrap", {500, 70}, {500, 70}},
    {"Int32MinGoesToTheTopLeft", {INT32_MIN, INT32_MIN}, {100, 50}},
    {"Int32MaxGoesToTheLastLine", {INT32_MAX, INT32_MAX}, {INT32_MAX, 110}},
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, MovesTheCursorIntoTheArea) {
    const FitCase& c = GetParam();
    const GraphPoint fitted = FitCursor(c.cursor, Box, Line);
    EXPECT_EQ(fitted.X, c.fitted.X);
    EXPECT_EQ(fitted.Y, c.fitted.Y);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fit, ::testing::ValuesIn(fitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// FitCursor keeps X at INT32_MAX and puts Y at 480 - 20 = 460. Adding the glyph's 10 pixels to
// that X would overflow 32 bits, so the case also covers the arithmetic of the wrap.
TEST(Layout, ACursorAtInt32MaxWrapsAndScrollsOnTheLastLine) {
    const PrintBox canvas{0, 0, 640, 480};
    const GraphPoint fitted = FitCursor(GraphPoint{INT32_MAX, INT32_MAX}, canvas, Line);
    const PrintPlan plan = PlanPrint(Fixed(u"a"), fitted, canvas, Line, Tab);
    ASSERT_EQ(plan.Steps.size(), 2u);
    EXPECT_EQ(plan.Steps[0].What, PrintStep::Action::Scroll);
    EXPECT_EQ(plan.Steps[1].X, 0);
    EXPECT_EQ(plan.Steps[1].Y, 460);
}

TEST(Layout, RoomForALineNeedsTheLineHeight) {
    EXPECT_TRUE(HasRoomForLine(PrintBox{0, 0, 10, 20}, 20));
    EXPECT_FALSE(HasRoomForLine(PrintBox{0, 0, 10, 19}, 20));
    // A line height of zero does not count as room, though 0 is less than 19.
    EXPECT_FALSE(HasRoomForLine(PrintBox{0, 0, 10, 19}, 0));
}

// Bytes 0x80 to 0xFF stand for themselves plus 0x100 in the ANSI table.
struct AnsiTable {
    // The shift keeps the two ways of decoding apart: the byte 0xE9 through this table gives
    // U+01E9, while a UTF-8 sequence for that letter gives U+00E9.
    char16_t table[256];
    AnsiTable() {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<char16_t>(i < 0x80 ? i : i + 0x100);
    }
};

struct DecodeCase {
    const char* name;
    std::string bytes;
    // Tells DecodeOutput that no more bytes will follow, so an unfinished sequence at the end
    // cannot wait.
    bool final;
    std::u16string text;
    std::size_t read;
};

// 0xE6 opens a three-byte sequence. With only 0x97 after it and more to come, the two bytes are
// left unread; at the final both go through the table; and an "x" after them shows the sequence is
// broken, so nothing waits. In new cases keep hex digits from directly following a \x escape,
// which would take them in.
const DecodeCase decodeCases[] = {
    {"AsciiAsItIs", "ab\n", false, u"ab\n", 3},
    {"WellFormedUtf8", "\xC3\xAB\xE6\x97\xA5\xF0\x9F\x98\x80", false, u"\u00EB\u65E5\U0001F600", 9},
    {"ALoneByteIsAnsi", "a\xE9z", false, u"a\u01E9z", 3},
    {"AnOverlongFormIsAnsiByteByByte", "\xC0\x80", false, u"\u01C0\u0180", 2},
    {"AnEncodedSurrogateIsAnsi", "\xED\xA0\x80", false, u"\u01ED\u01A0\u0180", 3},
    {"AnIncompleteEndWaits", "ab\xE6\x97", false, u"ab", 2},
    {"AnIncompleteEndAtTheFinalIsAnsi", "ab\xE6\x97", true, u"ab\u01E6\u0197", 4},
    {"ABrokenSequenceBeforeTheEndIsAnsi", "\xE6\x97x", false, u"\u01E6\u0197x", 3},
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, TakesUtf8WhereWellFormedElseAnsi) {
    const DecodeCase& c = GetParam();
    const AnsiTable ansi;
    const DecodedOutput out = DecodeOutput(c.bytes, c.final, ansi.table);
    EXPECT_EQ(out.Text, c.text);
    EXPECT_EQ(out.Read, c.read);
}

INSTANTIATE_TEST_SUITE_P(Cases, Decode, ::testing::ValuesIn(decodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
