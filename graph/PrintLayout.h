// Print layout: where printed text goes. The print area on the canvas, the
// cursor moved into it, and the steps that wrapping, control characters and
// scrolling make of a text, as pure computations over widths that the
// platform measured. Tested alone; the console draws what they give.
#pragma once

#include "Graph.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace graph::detail {

// An area as the program asked for it; a width or height <= 0 is the whole canvas.
struct PrintRequest {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Width;
    std::int32_t Height;
};

// Edges of the area in force, left and top inside, right and bottom outside.
struct PrintBox {
    std::int32_t Left;
    std::int32_t Top;
    std::int32_t Right;
    std::int32_t Bottom;
};

// The requested area cut to a canvasWidth x canvasHeight canvas; empty when none of it is on it.
std::optional<PrintBox> PrintAreaOnCanvas(const PrintRequest& request, std::int32_t canvasWidth,
                                          std::int32_t canvasHeight);

// What a unit of text does to the cursor.
enum class PrintKind {
    Glyph,   // drawn, advancing by its width
    NewLine, // \n
    Return,  // \r
    Tab,     // \t
};

// A character with what stays with it: both halves of a surrogate pair, and
// the combining marks after it. Units index the text's UTF-16 units.
struct PrintCluster {
    std::size_t First;
    std::size_t Count;
    std::int32_t Width;
    PrintKind Kind;
};

// The clusters of a UTF-16 text. ends[i] is the pen position after unit i
// when the whole text is drawn in one call (GetTextExtentExPoint's answer);
// nonspacing[i] says whether unit i is a combining mark (C3_NONSPACING).
std::vector<PrintCluster> Clusters(std::u16string_view text, const std::vector<std::int32_t>& ends,
                                   const std::vector<bool>& nonspacing);

// One thing the console does, in order: draw units [First, First + Count) of
// the text with their top-left at (X, Y), or scroll the area up one line.
struct PrintStep {
    enum class Action { Draw, Scroll } What;
    std::size_t First;
    std::size_t Count;
    std::int32_t X;
    std::int32_t Y;
};

struct PrintPlan {
    std::vector<PrintStep> Steps;
    GraphPoint Cursor;
};

// The cursor moved into the area for lines lineHeight tall: left of the area
// to its left edge, and y between the top and the last whole line. A cursor
// at or past the right edge stays there: its next character wraps.
GraphPoint FitCursor(GraphPoint cursor, const PrintBox& area, std::int32_t lineHeight);

// Whether a line lineHeight tall fits in the area.
bool HasRoomForLine(const PrintBox& area, std::int32_t lineHeight);

// Lays the clusters out from the cursor, which must already be fitted, with
// tab stops every tabWidth pixels from the left edge. Glyphs on one line
// with nothing between them are one Draw step.
PrintPlan PlanPrint(const std::vector<PrintCluster>& clusters, GraphPoint cursor,
                    const PrintBox& area, std::int32_t lineHeight, std::int32_t tabWidth);

// Bytes as captured output is taken: each well-formed UTF-8 sequence as its
// character, every other byte through ansi (its character in the ANSI code
// page). An incomplete sequence at the end is left unread, unless final; the
// result says how many bytes were read.
struct DecodedOutput {
    std::u16string Text;
    std::size_t Read;
};
DecodedOutput DecodeOutput(std::string_view bytes, bool final, const char16_t (&ansi)[256]);

} // namespace graph::detail
