// Line input internals: the editing rules of ReadLine, pure and tested alone,
// and the band that the line is echoed in.
#pragma once

#include "GraphState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace graph::detail {

// The line being typed, as code points, and what each typed character does.
class LineEditor {
  public:
    // maxLength <= 0: nothing can be typed.
    explicit LineEditor(std::int32_t maxLength)
        : limit_(maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0) {}

    enum class Step {
        Changed,   // the line is to be drawn again
        Unchanged, // ignored: a control character, or typing past the limit
        Paste,     // Ctrl+V: hand the clipboard's text to Paste
        Done,      // Enter
    };
    Step Type(char32_t character);
    // Adds the text up to its first CR or LF, without control characters and
    // up to the limit; true if anything was added.
    bool Paste(std::u16string_view text);
    const std::u32string& Text() const { return text_; }

  private:
    bool Add(char32_t character);
    std::u32string text_;
    std::size_t limit_;
};

// Where a line being typed is shown: drawn again after each change, with or
// without the caret.
class LineEchoTarget {
  public:
    virtual void Draw(std::u32string_view text, bool caret) = 0;

  protected:
    ~LineEchoTarget() = default;
};

// Reads a line as ReadLine does, typed character by character into the
// echo, and returns it as UTF-8; the echo is left drawn without the caret.
std::u8string EditTypedLine(std::int32_t maxLength, LineEchoTarget& echo);

// The clipboard's text, or nothing when it has none or cannot be opened.
std::u16string ClipboardText();

// Code points as UTF-16, and as UTF-8.
std::wstring ToUtf16(std::u32string_view text);
std::u8string ToUtf8(std::u32string_view text);

// The rectangle ReadLine redraws: from x to the buffer's right edge, height
// tall from y, cut to the bufferWidth x bufferHeight buffer; empty when none
// of it is inside.
std::optional<RECT> LineBand(std::int32_t x, std::int32_t y, std::int32_t height,
                             std::int32_t bufferWidth, std::int32_t bufferHeight);

} // namespace graph::detail
