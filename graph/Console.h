// Console internals: where printing goes on each target, and the print itself
// for the other sources that print (the captured streams, the typed line's echo).
#pragma once

#include "GraphState.h"
#include "LineInput.h"
#include "Pixels.h"
#include "PrintLayout.h"

#include <optional>
#include <string_view>
#include <vector>

namespace graph::detail {

// A target's print area, as asked for, and its cursor.
struct PrintPlace {
    PrintRequest Area;
    GraphPoint Cursor;
};
// The canvas's place, and the place of the picture that is the target; read
// and written under the buffer lock. No constructor: usable from any static
// constructor.
struct TConsoleState {
    PrintPlace Canvas;
    PrintPlace Picture;
    // Each byte's character in the ANSI code page, made on first use.
    char16_t Ansi[256];
    bool AnsiMade;
};
extern TConsoleState ConsoleState;

// Every console operation calls this first, so that ClearGraph can find the cursor.
void UseConsole();
// The place of the target that the program's prints go to; under the buffer lock.
PrintPlace& TargetPlace();
// The canvas's place, where captured output goes whatever the target; under the buffer lock.
PrintPlace& CanvasPlace();
// The byte-to-character table that text taken as captured output is decoded by; under the lock.
const char16_t (&AnsiTable())[256];

// The print area in force on a target of that size, and its line height in
// the upright current font; empty when no line fits. Under the buffer lock.
struct PrintFrame {
    PrintBox Area;
    std::int32_t LineHeight;
    std::int32_t CanvasWidth;
};
std::optional<PrintFrame> CurrentFrame(HDC target, const PrintPlace& place);
// Scrolls the area up one line and fills the freed band with the background
// colour, or black behind a hollow brush.
void ScrollPrintArea(HDC target, const PrintFrame& frame);
// Prints UTF-16 text at place's cursor on target, as PrintText does, in the
// current font (upright, already selected); under the buffer lock.
void PrintUnits(HDC target, std::u16string_view text, PrintPlace& place);
// The same for text whose font has yet to be made upright.
void PrintUpright(HDC target, std::u16string_view text, PrintPlace& place);

// A typed line's echo at a place's cursor, wrapped and scrolled as a print.
// The line is laid out as if the area went on down without end, its first
// line at 0; the scrolls that its lines need move it up on the target. Each
// line it reaches is saved when first reached and restored before each
// redraw. paint shows each redraw. Takes the buffer lock itself.
class CursorEcho final : public LineEchoTarget {
  public:
    CursorEcho(PrintPlace& place, void (*paint)());
    void Draw(std::u32string_view text, bool caret) override;
    // The cursor goes to the end of the echo, or with newLine to the start of the next line.
    void Leave(bool newLine);

  private:
    struct SavedLine {
        std::int64_t Line;
        std::vector<GraphColor> Pixels;
    };
    // The target top of the echo's line n now.
    std::int64_t Top(std::int64_t n) const;
    BlockClip LineClip(std::int64_t top) const;
    void Save(HDC target, std::int64_t n);
    void Restore(HDC target) const;

    PrintPlace& place_;
    void (*paint_)();
    std::optional<PrintFrame> frame_;
    GraphPoint start_{};
    GraphPoint end_{};
    std::int64_t scrolled_ = 0;
    std::int64_t reached_ = 0;
    std::vector<SavedLine> saved_;
};

} // namespace graph::detail
