// ReadLine: a line typed into the window, echoed as it is typed.
//
// The band the line is echoed in is saved at the start and restored before
// each redraw, so whatever the program drew there shows again when the line
// gets shorter. Drawing happens under the buffer lock, the paint after it with
// no lock held, as RefreshNow does. The characters come from the same queue as
// ReadChar's, so those typed before the call are used too.
#include "LineInput.h"

#include "ConsoleHook.h"
#include "Failure.h"
#include "Keyboard.h"
#include "Pixels.h"
#include "Target.h"
#include "UprightFont.h"
#include "Window.h"

#include <algorithm>
#include <vector>

namespace graph::detail {

namespace {

constexpr char32_t Backspace = 8;
constexpr char32_t Enter = 13;
constexpr char32_t Escape = 27;
constexpr char32_t PasteKey = 22; // Ctrl+V

} // namespace

LineEditor::Step LineEditor::Type(char32_t character) {
    switch (character) {
    case Backspace:
        if (text_.empty())
            return Step::Unchanged;
        text_.pop_back();
        return Step::Changed;
    case Escape:
        if (text_.empty())
            return Step::Unchanged;
        text_.clear();
        return Step::Changed;
    case PasteKey:
        return Step::Paste;
    case Enter:
        return Step::Done;
    default:
        return Add(character) ? Step::Changed : Step::Unchanged;
    }
}

bool LineEditor::Add(char32_t character) {
    if (IsControl(character) || !IsScalar(character) || text_.size() >= limit_)
        return false;
    text_.push_back(character);
    return true;
}

bool LineEditor::Paste(std::u16string_view text) {
    text = text.substr(0, std::min(text.find(u'\r'), text.find(u'\n')));
    Utf16Joiner joiner;
    bool added = false;
    for (const char16_t unit : text)
        joiner.Feed(unit, [&](char32_t character) { added = Add(character) || added; });
    // A high surrogate at the end has no partner.
    joiner.Feed(u'\0', [&](char32_t character) {
        if (character != 0)
            added = Add(character) || added;
    });
    return added;
}

std::wstring ToUtf16(std::u32string_view text) {
    std::wstring wide;
    for (const char32_t c : text) {
        if (c < 0x10000) {
            wide.push_back(static_cast<wchar_t>(c));
        } else {
            wide.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return wide;
}

std::u8string ToUtf8(std::u32string_view text) {
    std::u8string bytes;
    for (const char32_t c : text)
        bytes += Utf8(c);
    return bytes;
}

std::optional<RECT> LineBand(std::int32_t x, std::int32_t y, std::int32_t height,
                             std::int32_t bufferWidth, std::int32_t bufferHeight) {
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, bufferHeight);
    if (left >= bufferWidth || top >= bottom)
        return std::nullopt;
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), bufferWidth,
                static_cast<LONG>(bottom)};
}

namespace {

// The text beyond this many pixels left of the band cannot reach it with any
// font the platform makes, and the platform's coordinates stop short of 2^31.
constexpr std::int64_t FarLeft = std::int64_t{1} << 27;

// The saved band and the echo drawn over it.
class LineEcho final : public LineEchoTarget {
  public:
    LineEcho(std::int32_t x, std::int32_t y) : x_(x), y_(y) {
        WithBuffer([&](HDC buffer) {
            const UprightFont upright(buffer);
            const SelectedFont selected(buffer, upright.Handle());
            TEXTMETRICW metrics{};
            if (!GetTextMetricsW(buffer, &metrics))
                return;
            height_ = metrics.tmHeight;
            const SIZE canvas = BufferSize(buffer);
            band_ = LineBand(x, y, height_, canvas.cx, canvas.cy);
        });
        if (band_) {
            saved_.resize(static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height()));
            ReadPixels(band_->left, band_->top, Width(), saved_);
        }
    }

    void Draw(std::u32string_view text, bool caret) override {
        if (!band_)
            return;
        DrawPixels(band_->left, band_->top, Width(), saved_);
        const std::wstring wide = ToUtf16(text);
        WithBuffer([&](HDC buffer) {
            const UprightFont upright(buffer);
            const SelectedFont selected(buffer, upright.Handle());
            if (x_ >= -FarLeft)
                ExtTextOutW(buffer, x_, y_, ETO_CLIPPED, &*band_, wide.data(),
                            static_cast<UINT>(wide.size()), nullptr);
            SIZE extent{};
            GetTextExtentPoint32W(buffer, wide.data(), static_cast<int>(wide.size()), &extent);
            const std::int64_t caretX = std::int64_t{x_} + extent.cx;
            if (caret && caretX >= band_->left && caretX < band_->right) {
                const RECT bar{static_cast<LONG>(caretX), band_->top, static_cast<LONG>(caretX + 1),
                               band_->bottom};
                const HBRUSH brush = CreateSolidBrush(GetTextColor(buffer));
                if (brush) {
                    FillRect(buffer, &bar, brush);
                    DeleteObject(brush);
                }
            }
        });
        RefreshNow();
    }

  private:
    std::int32_t Width() const { return band_->right - band_->left; }
    std::int32_t Height() const { return band_->bottom - band_->top; }
    std::int32_t x_;
    std::int32_t y_;
    std::int32_t height_ = 0;
    std::optional<RECT> band_;
    std::vector<GraphColor> saved_;
};

} // namespace

// The clipboard's text, or nothing when it has none or cannot be opened.
std::u16string ClipboardText() {
    std::u16string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
            // The platform's text ends at its NUL, within the block it allocated.
            const std::size_t most = GlobalSize(data) / sizeof(char16_t);
            text.assign(chars, std::find(chars, chars + most, u'\0'));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::u8string EditTypedLine(std::int32_t maxLength, LineEchoTarget& echo) {
    LineEditor editor(maxLength);
    echo.Draw(editor.Text(), true);
    for (;;) {
        const std::optional<Stamped<char32_t>> typed = NextCharacter();
        if (!typed) {
            Fail("the window is hidden or gone, so the line ended without Enter");
            break;
        }
        LineEditor::Step step = editor.Type(typed->Item);
        if (step == LineEditor::Step::Paste)
            step = editor.Paste(ClipboardText()) ? LineEditor::Step::Changed
                                                 : LineEditor::Step::Unchanged;
        if (step == LineEditor::Step::Done) {
            // The press of Enter, and what it types, must not reach a later read.
            DropKeysThrough(typed->Serial);
            break;
        }
        if (step == LineEditor::Step::Changed)
            echo.Draw(editor.Text(), true);
    }
    echo.Draw(editor.Text(), false);
    return ToUtf8(editor.Text());
}

} // namespace graph::detail

using namespace graph::detail;

std::u8string ReadLine(std::int32_t x, std::int32_t y, std::int32_t maxLength) {
    const FailureScope scope("ReadLine");
    SettleConsole();
    if (ConsoleOwnsTyping())
        return Fail<std::u8string>(TypingCaptured);
    const CanvasAsTarget canvas;
    LineEcho echo(x, y);
    return EditTypedLine(maxLength, echo);
}
