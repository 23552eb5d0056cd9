// ReadLine at the text cursor with real typed input: the echo wraps and
// scrolls as a print does, Backspace across a wrapped line restores what was
// under it, and Enter moves the cursor. The pixels a line leaves are those of
// PrintText of the same text and a line break on the same canvas.
#include "RealInput.h"
#include "ShownWindow.h"
#include "TestSupport.h"

#include <string>
#include <vector>

namespace {

using graphtest::Becomes;

// Characters as an input method sends them, and keys, in one burst.
class Typing {
  public:
    Typing& Text(std::u16string_view text) {
        graphtest::AddText(inputs_, text);
        return *this;
    }
    Typing& Key(WORD virtualKey, int times = 1) {
        for (int i = 0; i < times; ++i) {
            inputs_.push_back(graphtest::KeyInput(virtualKey, true));
            inputs_.push_back(graphtest::KeyInput(virtualKey, false));
        }
        return *this;
    }
    bool Send() {
        return SendInput(static_cast<UINT>(inputs_.size()), inputs_.data(),
                         static_cast<int>(sizeof(INPUT))) == inputs_.size();
    }

  private:
    std::vector<INPUT> inputs_;
};

std::int32_t LineHeight() {
    BufferGuard guard;
    TEXTMETRICW metrics{};
    GetTextMetricsW(GraphState.BufferDC, &metrics);
    return metrics.tmHeight + metrics.tmExternalLeading;
}

// A striped canvas, so that every pixel a restore misses shows, with a print
// area two lines high and the cursor on its last line.
void Canvas() {
    ClearGraph(Rgb(255, 255, 255));
    for (std::int32_t y = 0; y < 480; y += 3)
        DrawLine(0, y, 640, y);
    SetPrintArea(40, 60, TextWidth("abcdef") + 2, 2 * LineHeight());
    SetTextCursor(40, 60 + LineHeight());
}

struct LineCase {
    const char* name;
    std::u16string typed;
    int backspaces;
    std::u8string line;
};

const LineCase lineCases[] = {
    {"TheEchoWrapsAndScrollsAndEnterMovesTheCursor", u"abcdefghijklmno", 0, u8"abcdefghijklmno"},
    {"BackspaceAcrossAWrappedLineRestoresTheSavedPixels", u"abcdefghij", 6, u8"abcd"},
    {"TypedCharactersOutsideTheCodePageComeBackExact", u"\u00EB\u0436\U0001F600x", 0,
     u8"\u00EB\u0436\U0001F600x"},
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class AtTheCursor : public graphtest::ShownWindow,
                    public ::testing::WithParamInterface<LineCase> {};

TEST_P(AtTheCursor, LeavesWhatAPrintOfTheLineLeaves) {
    const LineCase& c = GetParam();
    Canvas();
    ASSERT_TRUE(Typing().Text(c.typed).Key(VK_BACK, c.backspaces).Key(VK_RETURN).Send());
    const auto rescue = graphtest::CloseAfter(10000);
    EXPECT_EQ(ReadLine(100), c.line);
    ASSERT_FALSE(rescue.Fired()) << "ReadLine did not end on Enter";
    const std::vector<std::uint32_t> typed = graphtest::BufferPixels();
    const GraphPoint after = TextCursor();

    Canvas();
    PrintText(c.line);
    PrintText("\n");
    EXPECT_EQ(after.X, TextCursor().X);
    EXPECT_EQ(after.Y, TextCursor().Y);
    EXPECT_TRUE(graphtest::SamePixels(typed, graphtest::BufferPixels(), 640));
}

INSTANTIATE_TEST_SUITE_P(Cases, AtTheCursor, ::testing::ValuesIn(lineCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
