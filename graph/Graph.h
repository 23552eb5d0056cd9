// Graph: a drawing window for straight-line Windows programs.
//
// Before main runs, the library owns a hidden 640 x 480 popup window served by
// a thread of its own; the program draws into an off-screen back buffer and
// makes it visible with Refresh. When main returns, the library stops its
// window thread. Nothing here needs a message loop in the program.
//
// Threading:
// - Call every operation from the program's main thread, the one that runs
//   main. The library is not safe to drive from two program threads at once.
// - The window thread is the library's own. It paints, rebuilds the back buffer
//   on a resize and records keys; drawing and its buffer work never overlap.
// - Before main's first statement the window exists, hidden, with its buffer.
//   After main returns, the library destroys the window and waits (bounded)
//   for its thread; operations called from static destructors see no window.
//
// Failures are quiet: with no window (creation failed, or the window was
// closed) drawing does nothing, the size queries give 0 and WaitForKey returns
// at once. Only the operations that return bool report anything.
//
// Colours are 0x00BBGGRR (red in the low byte). Coordinates are client-area
// pixels, origin top-left, y downward. Angles are radians, counterclockwise.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

using GraphColor = std::uint32_t;

// A point in client-area pixels.
struct GraphPoint {
    std::int32_t X;
    std::int32_t Y;
};

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

// Shows the window and brings it to the front; true if it became foreground.
bool ShowGraph();
// Asks for the whole back buffer to be painted into the window; returns at once.
void Refresh();
// Current client width in pixels, 0 without a window.
std::int32_t GraphWidth();
// Current client height in pixels, 0 without a window.
std::int32_t GraphHeight();

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------

// Blocks until a key message reaches the window, or the window is gone.
void WaitForKey();

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

// Switches the display temporarily (bits 0: keep depth); false if refused.
bool SetDisplayMode(std::int32_t width, std::int32_t height, std::uint8_t bitsPerPixel);
// Gives the display back its stored mode.
bool RestoreDisplayMode();
// Places the window at 0,0 with the screen's current size.
bool CoverScreen();
// true: switch the display to the client size and cover it; false: restore.
bool SetFullScreen(bool enable);
// Restores the display and hides the window; always true.
bool CloseGraph();

// ---------------------------------------------------------------------------
// Attributes: pen and brush. Each call replaces the current object; everything
// else is kept.
// ---------------------------------------------------------------------------

// Pen style (0 solid, 1 dash, 2 dot, ...); width becomes 1, colour kept.
void SetPenStyle(std::int32_t style);
// Pen colour; style and width kept.
void SetPenColor(GraphColor color);
// Fills on, opaque background.
void SetSolidBrush();
// Fills off, transparent background.
void SetHollowBrush();
// Brush colour (style kept) and background colour.
void SetBrushColor(GraphColor color);

// ---------------------------------------------------------------------------
// Shapes, drawn with the current pen and filled with the current brush.
// ---------------------------------------------------------------------------

// One pixel; the pen is not used.
void DrawPixel(std::int32_t x, std::int32_t y, GraphColor color);
// Line from (x1,y1) up to, not including, (x2,y2).
void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Circle centred on (x,y).
void DrawCircle(std::int32_t x, std::int32_t y, std::int32_t radius);
// Axis-aligned ellipse centred on (x,y).
void DrawEllipse(std::int32_t x, std::int32_t y, std::int32_t radiusX, std::int32_t radiusY);
// Rectangle with corners (x1,y1), (x2,y2).
void DrawRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Rectangle with rounded corners.
void DrawRoundRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                   std::int32_t cornerWidth, std::int32_t cornerHeight);
// Elliptic arc, counterclockwise from start to end.
void DrawArc(std::int32_t x, std::int32_t y, std::int32_t radiusX, std::int32_t radiusY,
             float startAngle, float endAngle);
// Arc closed by a straight line and filled.
void DrawChord(std::int32_t x, std::int32_t y, std::int32_t radiusX, std::int32_t radiusY,
               float startAngle, float endAngle);

// ---------------------------------------------------------------------------
// Pixels and frames. Blocks are width pixels wide and pixels.size() / width
// whole rows tall, row by row from the top; a last partial row is ignored, and
// width <= 0 or an empty span does nothing. Block colours are 0x00BBGGRR with
// the high byte ignored. RefreshNow after a whole frame never shows a
// half-drawn one; a paint that the system starts by itself (the window
// uncovered, say) may still copy a frame in progress.
// ---------------------------------------------------------------------------

// What ReadPixel and ReadPixels give for a point outside the buffer.
constexpr GraphColor GraphNoColor = 0xFFFFFFFF;

// Paints the whole buffer into the window, returning once it is there; at once if hidden or gone.
void RefreshNow();
// Sleeps until the next tick of a steady schedule at that rate; the first call,
// a change of rate, a late call or a rate outside 1..1000 returns at once.
void WaitFrame(std::int32_t framesPerSecond);
// The back buffer's colour at (x,y); GraphNoColor outside it or with no buffer.
GraphColor ReadPixel(std::int32_t x, std::int32_t y);
// Draws a block with its top-left at (x,y); what falls outside the buffer is cut off.
void DrawPixels(std::int32_t x, std::int32_t y, std::int32_t width,
                std::span<const GraphColor> pixels);
// Reads the same block from the buffer; pixels outside it get GraphNoColor.
void ReadPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::span<GraphColor> pixels);
// Fills the whole buffer with color; pen, brush, font and colours stay as they were.
void ClearGraph(GraphColor color);

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

// Colour of the characters.
void SetFontColor(GraphColor color);
// New current font (face cut to 31 chars, escapement in tenths of a degree).
void SelectFont(std::string_view name, std::int32_t height, std::int32_t weight, bool italic,
                bool underline, bool strikeOut, std::int32_t escapement);
// Text with its top-left at (x,y); NULs inside are drawn too.
void WriteText(std::int32_t x, std::int32_t y, std::string_view text);

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------
