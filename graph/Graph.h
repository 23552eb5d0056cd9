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
//   on a resize and records keys and the mouse; drawing and its buffer work
//   never overlap. RefreshNow copies the buffer into the window on the
//   program's thread itself, without waiting for the window thread.
// - Before main's first statement the window exists, hidden, with its buffer;
//   if the window thread ends before it has made them, the program starts
//   with no window. After main returns, the library sends the window
//   WM_DESTROY, which frees the buffer and ends the window thread, and waits
//   for that thread to end: 5 s at most for both, so a window thread stuck in
//   a system call cannot keep the process from ending. Operations called from
//   static destructors see no window.
// - A program without sound or a captured console has exactly these two
//   threads. The first StartSound makes a third, the mixer thread, which
//   feeds the audio device; after main returns, the library stops every
//   sound, closes the device and ends that thread, within the same 5 s.
//   Sounds need no shown window.
// - CaptureConsole(true) makes one more thread of the library's own, which
//   draws what stdout and stderr receive on the canvas, under the same buffer
//   lock, and edits the line typed for stdin; a program that never captures
//   has none of it. The thread ends on its own signal (not on end of file, as
//   a child process may hold the pipe) at CaptureConsole(false) or when main
//   returns, within the same 5 s; after the window has gone it goes on
//   reading and drops what arrives.
//
// Failures are quiet: nothing is thrown, logged or shown; GraphFailure says
// why the last one on the calling thread happened (see Failures at the end). With no window
// (creation failed, or the window was closed or its thread ended) there is no
// buffer either: drawing on the canvas does nothing (pictures still work, see
// "Drawing on pictures") and WaitForKey returns at once. Input
// reaches only a shown window: while it is hidden (before ShowGraph, after
// CloseGraph) or gone, ReadKey, ReadChar, ReadLine and ReadClick give what is
// queued and then return at once with their "nothing" values. Results are the
// only reports: false from the operations that return bool (CloseGraph's is
// always true), 0 from the size queries, TextWidth and TextHeight, Code 0 from
// ReadKey, 0 from ReadChar, Button -1 from ReadClick, GraphNoColor from
// ReadPixel and ReadPixels, an empty picture from LoadPicture,
// DecodePicture and GrabPicture, an empty sound from LoadSound, DecodeSound
// and ToneSound, and voice 0 from StartSound.
//
// The canvas is the back buffer: the pixels the program draws on, 640 x 480
// at start. The view shows it in the window, at zoom 1 pixel for pixel, or
// scaled: each canvas pixel a solid factor x factor block, centred, with black
// around it. Scaling changes neither the canvas's size nor its pixels.
//
// Colours are 0x00BBGGRR (red in the low byte): Rgb(255, 128, 0) is orange,
// and each of its values is taken modulo 256, as its parameter type does.
// Coordinates are canvas pixels, origin top-left, y downward, also for the
// mouse. Angles are radians, counterclockwise.
//
// Defaults: the canvas starts black, with a solid black pen 1 pixel wide, a
// solid white brush, an opaque white text background and black text in the
// system font. A rebuilt buffer (a resize at zoom 1) starts with them again.
//
// Strings: a plain string (std::string_view, "...") is text in the ANSI code
// page, not UTF-8; write u8"..." for anything else. GCC writes a plain literal
// as UTF-8 bytes, so WriteText(x, y, "π/2") draws "Ï€/2". A std::string s
// that holds UTF-8 becomes a u8 view in one line:
//   std::u8string_view(reinterpret_cast<const char8_t*>(s.data()), s.size())

// Before anything else: a C compiler would otherwise stop at <version> below
// with a message that does not say what is wrong.
#ifndef __cplusplus
#error "Graph.h is a C++20 header: compile this file as C++ (g++ -std=c++20)"
#else
#pragma once

// Graph's declarations use std::span and char8_t: without them, one message
// says why instead of a page of errors from the lines below.
#include <version>
#if !defined(__cpp_lib_span) || !defined(__cpp_char8_t)
#error "Graph needs C++20 (-std=c++20)"
#else

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using GraphColor = std::uint32_t;

// The colour with these amounts of red, green and blue.
constexpr GraphColor Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return GraphColor{red} | GraphColor{green} << 8 | GraphColor{blue} << 16;
}

// A point in canvas pixels.
struct GraphPoint {
    std::int32_t X;
    std::int32_t Y;
};

// ---------------------------------------------------------------------------
// Window. The canvas keeps its size, pixels and attributes through a minimize
// and restore, and through a resize that cannot get a buffer of the new size.
// The process is DPI-aware; on a display scaled 150 % or more the window
// starts at the zoom nearest the scale that fits the work area (2 at 200 %),
// and default-font text keeps its 96-DPI size in canvas pixels.
// ---------------------------------------------------------------------------

// Shows the window and brings it to the front; true if it became foreground.
bool ShowGraph();
// Asks for the whole back buffer to be painted into the window; returns at once.
void Refresh();
// Canvas width in pixels, 0 without a buffer (the window gone).
std::int32_t GraphWidth();
// Canvas height in pixels, 0 without a buffer (the window gone).
std::int32_t GraphHeight();
// True while the window exists; false once closed (Alt+F4, or from outside), or if it never was.
bool GraphOpen();
// Caption on the taskbar and Alt+Tab ("Graph" at start), cut at its first NUL.
void SetGraphTitle(std::string_view title);
// The same caption from UTF-8 text, any letters.
void SetGraphTitle(std::u8string_view title);
// Hides (false) or shows (true, the default) the pointer over the client area.
void ShowMouseCursor(bool show);

// ---------------------------------------------------------------------------
// View. Sizes that the view sets never rebuild the buffer; while the view is
// scaled, a resize from elsewhere only refits the factor and the centring. A
// resize from elsewhere comes wholly before or after a view change, never in
// the middle of one. A change that fails changes nothing: the window, the view
// and the DPI rule stay as they were. While the window is minimized, SetZoom,
// SetScaledFullScreen, SetGraphSize, CoverScreen and SetFullScreen return
// false and change nothing.
// ---------------------------------------------------------------------------

// Client area = canvas x factor (1..8), centred in the monitor's work area;
// false, nothing changed, if it does not fit, in the scaled full screen or with
// no window. SetZoom(1) always succeeds with a window not minimized. Ends the
// DPI rule.
bool SetZoom(std::int32_t factor);
// true: cover the monitor, no mode change, canvas at the largest whole factor
// (at least 1; a larger canvas shows its top-left part); false: back to the
// exact window and zoom before. The state in force: true (minimized: false).
// No window: false.
bool SetScaledFullScreen(bool enable);
// The zoom factor in force; 0 with no window.
std::int32_t GraphZoom();
// A width x height canvas (1..16384 each) in a window of that client size at
// zoom 1, centred in the work area; rebuilt as a resize is. False if not made,
// with nothing changed. Ends the DPI rule.
bool SetGraphSize(std::int32_t width, std::int32_t height);

// ---------------------------------------------------------------------------
// Keyboard. Key presses queue up in order for ReadKey, at most KeyQueueSize;
// while the queue is full, later presses are dropped. Auto-repeats are presses;
// releases and system keys (Alt, F10, Alt+key) are not. What the keys type
// queues up apart, as Unicode characters for ReadChar, at most CharQueueSize:
// AltGr, dead-key and input-method characters too, Backspace 8, Tab 9, Enter
// 13 and Esc 27 as themselves, never U+0000. A high surrogate is held until the
// next unit arrives: a low one completes the pair, anything else makes it
// U+FFFD; so a pair's last unit not yet sent holds its first. A character that
// an input method or another program sends alone is no press, and a wait or a
// line that ended before it came never drops it. When WaitForKey returns it drops
// the presses and characters of the keys that reached the window until then,
// also the character of the key that ended it, which can arrive later; a press
// after that is kept. Every key message, a release too, ends the next
// WaitForKey: right after ReadKey it returns at once, or at the latest when
// the key read is let go, as a second WaitForKey in a row does.
// ---------------------------------------------------------------------------

// Blocks until a key message reaches the window, or the window is gone.
void WaitForKey();

// A key press. Code: the Windows virtual-key code (letters and digits are
// their upper-case ASCII codes; see the Key... constants). Character: what the
// key types with the keyboard state at the press ('a', 'A' with Shift), 0 for
// none (an arrow) and for a dead key; ReadChar gives what dead keys compose.
struct GraphKey {
    std::int32_t Code;
    char Character;
};

inline constexpr std::int32_t KeyQueueSize = 256;

// The next key press, in order; blocks. Code 0 at once if none is queued and no window is shown.
GraphKey ReadKey();
// True when a press waits for ReadKey; never blocks.
bool KeyPressed();
// Whether that key is down now, as the window saw it; false after a focus loss or for no key.
bool KeyHeld(std::int32_t code);

inline constexpr std::int32_t CharQueueSize = 256;

// The next typed character as a code point, in order; blocks. 0 at once as ReadKey gives Code 0.
char32_t ReadChar();
// True when a typed character waits for ReadChar; never blocks.
bool CharTyped();
// The character's UTF-8 bytes; empty for a value that is not a Unicode scalar.
std::u8string Utf8(char32_t character);

// ReadLine echoes the line at (x,y) in the current font, drawn upright, and
// font colour, with a one-pixel caret after it, and paints after each change.
// It saves the band from x to the buffer's right edge, one font height tall,
// and restores it before each redraw; text beyond it is cut. Backspace removes
// the last character, Esc empties the line, Ctrl+V pastes the clipboard's text
// up to its first line break without control characters, and other control
// characters and typing past maxLength (<= 0: nothing) are ignored. Enter ends
// the line, left drawn without the caret; its keys, and the line's, are then
// dropped as WaitForKey drops them, so a ReadKey after it waits for a new key.
// Characters typed before the call are used.

// A line typed and echoed at (x,y) as UTF-8; at once, with what was typed, if no window is shown.
std::u8string ReadLine(std::int32_t x, std::int32_t y, std::int32_t maxLength);

inline constexpr std::int32_t KeyBackspace = 8;
inline constexpr std::int32_t KeyTab = 9;
inline constexpr std::int32_t KeyEnter = 13;
inline constexpr std::int32_t KeyShift = 16;
inline constexpr std::int32_t KeyControl = 17;
inline constexpr std::int32_t KeyEscape = 27;
inline constexpr std::int32_t KeySpace = 32;
inline constexpr std::int32_t KeyPageUp = 33;
inline constexpr std::int32_t KeyPageDown = 34;
inline constexpr std::int32_t KeyEnd = 35;
inline constexpr std::int32_t KeyHome = 36;
inline constexpr std::int32_t KeyLeft = 37;
inline constexpr std::int32_t KeyUp = 38;
inline constexpr std::int32_t KeyRight = 39;
inline constexpr std::int32_t KeyDown = 40;
inline constexpr std::int32_t KeyInsert = 45;
inline constexpr std::int32_t KeyDelete = 46;
inline constexpr std::int32_t KeyF1 = 112;
inline constexpr std::int32_t KeyF2 = 113;
inline constexpr std::int32_t KeyF3 = 114;
inline constexpr std::int32_t KeyF4 = 115;
inline constexpr std::int32_t KeyF5 = 116;
inline constexpr std::int32_t KeyF6 = 117;
inline constexpr std::int32_t KeyF7 = 118;
inline constexpr std::int32_t KeyF8 = 119;
inline constexpr std::int32_t KeyF9 = 120;
inline constexpr std::int32_t KeyF10 = 121;
inline constexpr std::int32_t KeyF11 = 122;
inline constexpr std::int32_t KeyF12 = 123;

// ---------------------------------------------------------------------------
// Mouse, in canvas pixels: a client position maps to floor((client - offset) /
// factor) with the view in force when the input arrives. Button presses on the
// canvas queue up in order for ReadClick, at most ClickQueueSize; while the
// queue is full, later clicks are dropped, and a press on the black border of a
// scaled view is never queued. While a button is held the window captures the
// mouse: the position and the release follow the pointer outside the window
// too. Over the border or captured, a position may lie outside the canvas,
// negative included, so (-1, -1) is not only "not seen yet". The capture, and
// every held button, end on capture or focus loss. The vertical wheel counts
// while the window has the focus, in notches of 120 units; finer steps add up
// to whole notches.
// ---------------------------------------------------------------------------

inline constexpr std::int32_t MouseLeft = 0;
inline constexpr std::int32_t MouseRight = 1;
inline constexpr std::int32_t MouseMiddle = 2;

// A button press at X, Y on the canvas (0 <= X < GraphWidth(), 0 <= Y <
// GraphHeight()) with its Button (MouseLeft...); -1, -1, -1 for none.
struct GraphClick {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Button;
};

inline constexpr std::int32_t ClickQueueSize = 256;

// The next click, in order; blocks. Button -1 at once if none is queued and no window is shown.
GraphClick ReadClick();
// True when a click waits for ReadClick; never blocks.
bool MouseClicked();
// The last pointer position the window saw, as one pair; -1, -1 before the first.
GraphPoint MousePosition();
// MousePosition().X.
std::int32_t MouseX();
// MousePosition().Y.
std::int32_t MouseY();
// Whether that button is down now, as the window saw it; false after a capture or focus loss.
bool MouseButtonHeld(std::int32_t button);
// Whole wheel notches turned since the last call, positive away from the user; the rest carries.
std::int32_t MouseWheel();

// ---------------------------------------------------------------------------
// Display. A real mode if the display allows one, else scaled:
// `SetFullScreen(true) || SetScaledFullScreen(true)`, before choosing
// attributes, since the first branch rebuilds the buffer.
// ---------------------------------------------------------------------------

// Switches the display temporarily (bits 0: keep depth); false if refused.
bool SetDisplayMode(std::int32_t width, std::int32_t height, std::uint8_t bitsPerPixel);
// Gives the display back its stored mode.
bool RestoreDisplayMode();
// Zoom 1, then the window at 0,0 with the screen's current size (canvas rebuilt);
// false, with nothing changed, if not made. Ends the DPI rule.
bool CoverScreen();
// true: switch the display to the canvas size, then zoom 1 and cover (the mode
// given back if the cover fails); false: restore.
bool SetFullScreen(bool enable);
// Leaves the scaled full screen, restores the display, hides the window and stops
// every sound (closing the audio device); always true.
bool CloseGraph();

// ---------------------------------------------------------------------------
// Attributes: pen and brush. Each call replaces the current object; everything
// else is kept.
// ---------------------------------------------------------------------------

// Pen style (0 solid, 1 dash, 2 dot, ...); width becomes 1, colour kept.
void SetPenStyle(std::int32_t style);
// Pen colour; style and width kept.
void SetPenColor(GraphColor color);
// Pen width in pixels (below 1 becomes 1, above 16384 becomes 16384), round-ended
// when wider than 1; colour and style kept.
void SetPenWidth(std::int32_t width);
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
// Line from (x1,y1) to (x2,y2); with a pen of width 1, not including (x2,y2).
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
// Arc closed by two lines to the centre and filled; end points as DrawArc.
void DrawPie(std::int32_t x, std::int32_t y, std::int32_t radiusX, std::int32_t radiusY,
             float startAngle, float endAngle);
// Closed, filled polygon (alternate fill); nothing if a point is beyond +-2^27.
void DrawPolygon(std::span<const GraphPoint> points);
// Closed, filled polygon from a braced list of points.
void DrawPolygon(std::initializer_list<GraphPoint> points);
// Connected lines (with a pen of width 1 the last point not drawn), current
// position kept; limits as DrawPolygon.
void DrawPolyline(std::span<const GraphPoint> points);
// Connected lines from a braced list of points.
void DrawPolyline(std::initializer_list<GraphPoint> points);
// Fills with the solid brush outward from (x,y), 4-connected, up to the border
// colour (its high byte ignored); a hollow brush fills nothing.
void FillArea(std::int32_t x, std::int32_t y, GraphColor border);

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

// Paints the whole buffer into the window before it returns; at once if hidden, minimized, gone.
void RefreshNow();
// Sleeps until the next tick of a steady schedule at that rate; the first call,
// a change of rate, a late call or a rate outside 1..1000 returns at once.
void WaitFrame(std::int32_t framesPerSecond);
// Seconds since the library started, on WaitFrame's monotonic clock; never decreasing.
double GraphSeconds();
// The target's colour at (x,y); GraphNoColor outside it or with no buffer.
GraphColor ReadPixel(std::int32_t x, std::int32_t y);
// Draws a block with its top-left at (x,y); what falls outside the buffer is cut off.
void DrawPixels(std::int32_t x, std::int32_t y, std::int32_t width,
                std::span<const GraphColor> pixels);
// Reads the same block from the buffer; pixels outside it get GraphNoColor.
void ReadPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::span<GraphColor> pixels);
// Fills the whole buffer with color; pen, brush, font and colours stay as they were; the text
// cursor goes to the print area's top-left.
void ClearGraph(GraphColor color);

// ---------------------------------------------------------------------------
// Text. Text is drawn on the brush: with a solid brush each line sits in a box
// of the brush colour (white by default, so white text on the black canvas is
// a white bar); with a hollow brush the characters alone are drawn. Call
// SetHollowBrush() to draw text alone. Plain strings are the ANSI code page;
// write u8"..." for anything else (see Strings at the top). A text of more
// than INT32_MAX bytes, ANSI or UTF-8, draws nothing and measures 0 x 0; a
// width beyond INT32_MAX pixels measures INT32_MAX.
// ---------------------------------------------------------------------------

// Colour of the characters.
void SetFontColor(GraphColor color);
// New current font (face cut to 31 chars, escapement in tenths of a degree).
void SelectFont(std::string_view name, std::int32_t height, std::int32_t weight, bool italic,
                bool underline, bool strikeOut, std::int32_t escapement);
// The same from a UTF-8 face ("MS ゴシック"): 31 UTF-16 units at most, ill-formed bytes U+FFFD.
void SelectFont(std::u8string_view name, std::int32_t height, std::int32_t weight, bool italic,
                bool underline, bool strikeOut, std::int32_t escapement);
// SelectFont(name, height, 400, false, false, false, 0): a plain upright font.
void SelectFont(std::string_view name, std::int32_t height);
// SelectFont(name, height, 400, false, false, false, 0) from a UTF-8 face name.
void SelectFont(std::u8string_view name, std::int32_t height);
// Text on one line, top-left at (x,y); NUL, \n and \t are drawn as characters, most fonts' boxes.
void WriteText(std::int32_t x, std::int32_t y, std::string_view text);
// UTF-8 text as Unicode (ill-formed bytes become U+FFFD); one line, as above.
void WriteText(std::int32_t x, std::int32_t y, std::u8string_view text);
// Width in pixels of the text in the current font; 0 without a buffer.
std::int32_t TextWidth(std::string_view text);
// Width in pixels of the UTF-8 text in the current font; 0 without a buffer.
std::int32_t TextWidth(std::u8string_view text);
// Height in pixels of the text in the current font, one line ("a\nb" too); 0 without a buffer.
std::int32_t TextHeight(std::string_view text);
// Height in pixels of the UTF-8 text in the current font, one line; 0 without a buffer.
std::int32_t TextHeight(std::u8string_view text);

// ---------------------------------------------------------------------------
// Console: text that flows in the window. PrintText draws at the text cursor
// in the current font (upright), font colour and brush, clipped to the print
// area, and moves the cursor past it. \n goes to the start of the next line,
// \r to the start of this one, \t to the next multiple of eight space widths
// from the area's left edge (a tab past the right edge goes to the next line);
// other control characters are drawn as WriteText draws them. A character
// that would pass the area's right edge goes to the next line first; a
// surrogate pair and a character with its combining marks are never split,
// and a character wider than the area is drawn at its left edge, clipped, on
// a line of its own. A line is tmHeight + tmExternalLeading of the font high.
// A line break that would leave the area's last whole line scrolls the area's
// pixels up one line instead; the freed band gets the background colour
// (SetBrushColor) behind a solid brush, black behind a hollow one. Pixels
// outside the area never change. Before printing, a cursor left of the area
// goes to its left edge and one above or below it to its top or last whole
// line; one at or past the right edge goes on at the start of the next line,
// so a text printed in pieces lands where the whole text would. Without a
// buffer, or with no room for a line, PrintText does nothing. A picture that
// is the target has a cursor and an area of its own (the whole picture, the
// cursor at its top-left), which PrintText, SetTextCursor, TextCursor and
// SetPrintArea use; there a scroll's freed band gets GraphNoColor behind a
// hollow brush. EndPicture leaves the canvas's cursor and area as they were;
// ReadLine echoes and captured output draws on the canvas whatever the target.
// ---------------------------------------------------------------------------

// Prints text taken as captured output is: UTF-8 where well-formed, else each byte as ANSI.
void PrintText(std::string_view text);
// Prints UTF-8 text (ill-formed bytes become U+FFFD).
void PrintText(std::u8string_view text);
// Puts the text cursor, the top-left of the next character, at (x,y).
void SetTextCursor(std::int32_t x, std::int32_t y);
// The text cursor; at start, and after SetPrintArea and ClearGraph, the area's top-left.
GraphPoint TextCursor();
// Where printing wraps and scrolls, cut to the canvas; width or height <= 0:
// the whole canvas, following its size (the default). Moves the cursor to its top-left.
void SetPrintArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// A line typed and echoed at the text cursor, as ReadLine(x, y, maxLength)
// reads it, with the echo wrapping and scrolling in the print area as
// PrintText's text does. Each line the echo reaches is saved across the area
// when first reached and restored before each redraw; a scroll moves the
// saved lines with the pixels, and Backspace never scrolls back. Enter leaves
// the line without the caret and moves the cursor to the start of the next line.
std::u8string ReadLine(std::int32_t maxLength);

// Standard streams in the window. With true, and until false or program end,
// everything written to stdout and stderr (printf, puts, putchar, fwrite,
// fprintf(stderr), std::cout, std::cerr, std::clog) is drawn on the canvas as
// PrintText draws it, with the canvas's own cursor and area, and Refresh
// after each piece; stdin and std::cin read lines typed in the window.
// - Output: descriptors 1 and 2 write into one pipe. stdout keeps its
//   buffering; output quiet for 10 ms is flushed, so a prompt shows before a
//   read waits. stderr is unbuffered while captured. Each stream is drawn in
//   the order written; stderr may come before stdout written in the 10 ms
//   before it. No byte is lost; an incomplete UTF-8 sequence waits 10 ms.
// - Attributes in force: the attribute setters, SelectFont, SetTextCursor,
//   SetPrintArea, PrintText, both ReadLines, ClearGraph, ReadPixel,
//   ReadPixels, GrabPicture, SaveGraph, RefreshNow and CaptureConsole first
//   flush stdout and stderr and wait until everything written is drawn, so
//   SetFontColor(Red); printf("Error\n"); draws "Error" red. Other drawing
//   does not wait.
// - Input: while the window is shown, typed characters feed the console's
//   line, echoed at the cursor as they come and edited as ReadLine edits
//   (Backspace, Esc, Ctrl+V, at most 4096 characters); Enter hands it to
//   stdin with its \n, as UTF-8. ReadChar and CharTyped then see none, and
//   both ReadLines return an empty line at once; ReadKey, KeyPressed and
//   KeyHeld see every press. While the window is hidden or gone, a read gives
//   end of file.
// - false, and program end, give back descriptors 0, 1 and 2, the standard
//   handles and stderr's buffering, after drawing what is still buffered.
//   The pipe ends are binary and not inherited by child processes.
// true: false, nothing changed, with no window. false: true, also after the
// window has gone, when something was captured; else whether there is a window.
bool CaptureConsole(bool enable);

// ---------------------------------------------------------------------------
// Files. A path is ANSI or, as u8 text, UTF-8 (ill-formed UTF-8 and a NUL
// inside fail). Names of devices (CON, NUL.png, COM1, \\.\...) and every
// \\?\ or \??\ name but a drive path (\\?\X:\...) or \\?\UNC\... are refused
// before anything is opened; handles that are not disk files before a byte
// moves. Every file is opened so that a named pipe's server could only
// identify the program, never act as its user. A save writes a new file beside
// the target, with the target's attributes, and renames it over the target: a
// failed save leaves no partial file and an existing file as it was. A
// read-only target is refused before anything is written: false, nothing made.
// ---------------------------------------------------------------------------

// Writes the back buffer as .png or .bmp (ANSI path), replacing the file; true if all written.
// Any canvas: one over 2^24 pixels is written in bands of rows, as a PNG without compression.
bool SaveGraph(std::string_view path);
// Writes the back buffer as .png or .bmp (UTF-8 path), replacing the file; true if all written.
bool SaveGraph(std::u8string_view path);

// ---------------------------------------------------------------------------
// Pictures: plain values that the program owns. A picture is well-formed when
// Width >= 0, Height >= 0 and Pixels.size() == Width * Height; given a
// malformed one, an operation draws nothing, returns false or leaves it alone.
// Pictures have at most 16384 pixels on a side and 2^24 in all. Loading reads
// PNG (palette, grey, grey + alpha, RGB, RGBA, 16-bit samples by their high
// byte, interlaced) and uncompressed 1-, 4-, 8-, 16-, 24- and 32-bit BMP, OS/2's
// too, by the contents, not the name. A 32-bit BI_RGB BMP's fourth byte is
// alpha unless it is 0 everywhere; BI_BITFIELDS takes alpha only from an alpha
// mask, and without one the fourth byte is ignored. A PNG is corrupt unless
// IHDR comes first, IEND last and every chunk's CRC-32 and the image data's
// Adler-32 are right; any file is corrupt if a pixel would come from outside
// it (an index past its palette, rows past its end). Every failure (missing or
// refused file, another format, a corrupt file, a file over 256 MiB, a picture
// over the limits, no memory) gives an empty picture. A decode holds at most
// 512 MiB allocated at once (an interlaced 16-bit RGBA PNG of 2^24 pixels
// needs 448 MiB), besides the file's bytes and the picture's own 4 bytes a
// pixel. The pen, brush, font and colours are never used.
// JPEG: baseline and progressive, 8-bit grey or colour (1 or 3 components;
// CMYK is refused), at most 256 scans, decoded by the platform's Windows
// Imaging Component, whose DLLs are loaded from the system folder on the first
// JPEG and kept. Its pixels are opaque; its EXIF orientation is not applied.
// The size its frame header claims is checked against the limits first; the
// platform's decoder then holds the whole frame, about 3 bytes a pixel. The
// calling thread is in COM's multithreaded apartment for the decode, unless
// it already is in an apartment, which it keeps; afterwards COM on the thread
// is as it was.
// ---------------------------------------------------------------------------

// Width x Height pixels, row by row from the top. A pixel is a GraphColor whose
// high byte says how transparent it is: 0 opaque, 255 invisible.
struct GraphPicture {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<GraphColor> Pixels;
};

// Reads a PNG, BMP or JPEG file (ANSI path); alpha a becomes transparency 255 - a.
GraphPicture LoadPicture(std::string_view path);
// Reads a PNG, BMP or JPEG file (UTF-8 path); alpha a becomes transparency 255 - a.
GraphPicture LoadPicture(std::u8string_view path);
// Decodes a PNG, BMP or JPEG file held in memory, as LoadPicture; a size over INT32_MAX fails.
GraphPicture DecodePicture(const void* data, std::size_t size);
// The target's pixels in that rectangle (the canvas's opaque); GraphNoColor outside it.
GraphPicture GrabPicture(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// Draws the picture with its top-left at (x,y), each pixel blended by its
// transparency t: (src * (255 - t) + dst * t + 127) / 255 per channel.
void DrawPicture(std::int32_t x, std::int32_t y, const GraphPicture& picture);
// Draws picture pixel (sourceX + i, sourceY + j) at (x + i, y + j) for i < width, j < height,
// blended.
void DrawPicture(std::int32_t x, std::int32_t y, const GraphPicture& picture, std::int32_t sourceX,
                 std::int32_t sourceY, std::int32_t width, std::int32_t height);
// Makes every pixel whose low 24 bits equal color's invisible (high byte 255), colour kept.
void MakeTransparent(GraphPicture& picture, GraphColor color);
// Writes .png (alpha 255 - t, 3 channels if all opaque) or opaque 24-bit .bmp, as SaveGraph.
bool SavePicture(std::string_view path, const GraphPicture& picture);
// Writes .png or .bmp (UTF-8 path) as the ANSI SavePicture; false for an empty picture.
bool SavePicture(std::u8string_view path, const GraphPicture& picture);

// ---------------------------------------------------------------------------
// Drawing on pictures. Between BeginPicture and EndPicture a picture is the
// target: every drawing operation (pixels, lines, shapes, polygons, pies,
// FillArea, text, DrawPixels, ClearGraph, DrawPicture) draws on it, and
// ReadPixel, ReadPixels and GrabPicture read it, transparency included; so
// inside a picture GraphNoColor is also an invisible white pixel. Only the
// program's thread calls these. Pictures need no window: they work with no
// display, after CloseGraph and after the window is gone.
// - A new picture is all GraphNoColor (invisible). Shapes, lines and pixels
//   are drawn by the platform exactly as on the canvas, and every pixel they
//   touch becomes opaque; pixels not touched keep what they had.
// - DrawPixels and ClearGraph write the 32-bit values as given, high byte
//   included: ClearGraph(GraphNoColor) makes the picture invisible again.
// - DrawPicture composes "over": with a = 255 - t on each side and
//   D = a_s * 255 + a_d * (255 - a_s), a_out = a_s + (a_d * (255 - a_s) + 127)
//   / 255 and each channel (c_s * a_s * 255 + c_d * a_d * (255 - a_s) + D / 2)
//   / D; D = 0 gives GraphNoColor. Over an opaque pixel that is the canvas's
//   blend, over an invisible one the source pixel.
// - Text is drawn with an antialiased copy of the font and its coverage
//   composed "over" in the font colour: smooth, partly transparent edges,
//   never a fringe of another colour. With a solid brush its box is filled
//   with the background colour first; with a hollow brush only the letters.
// - FillArea compares colours by their low 24 bits, as on the canvas, so an
//   invisible pixel counts as white; the pixels it fills become opaque.
// - The picture starts with copies of the canvas's pen, brush, font, font
//   colour and background; with no canvas, with what a new canvas gets (default
//   pen and brush, the 96-DPI default font, black text, an opaque white
//   background). Changes made meanwhile are the picture's own: after
//   EndPicture the canvas's attributes are as they were before BeginPicture.
// - GraphWidth, GraphHeight, SaveGraph, Refresh, RefreshNow and WaitFrame keep
//   to the canvas; ReadLine echoes on the canvas and shows it.
// - Everything made for the target is freed by EndPicture, or when the
//   program ends with a picture still the target.
// ---------------------------------------------------------------------------

// A new width x height picture, every pixel GraphNoColor, becomes the target.
// False, nothing changed, if a picture already is the target (no nesting), for
// a size <= 0 or over the picture limits, or without memory or GDI objects.
bool BeginPicture(std::int32_t width, std::int32_t height);
// A copy of start becomes the target; false as above, and for a malformed start.
bool BeginPicture(const GraphPicture& start);
// Makes the canvas the target again and returns what was drawn on the
// picture (SavePicture(path, EndPicture()) saves it); an empty picture when
// no picture was the target.
GraphPicture EndPicture();

// Pictures turned and scaled: new pictures, the target never touched; a
// malformed picture, one over the limits or a result over them gives an empty one.

// The picture mirrored: horizontal takes x to Width - 1 - x, vertical y to Height - 1 - y.
GraphPicture FlipPicture(const GraphPicture& picture, bool horizontal, bool vertical);
// The picture turned counterclockwise on screen by quarterTurns (any integer,
// modulo 4, negative included); a w x h picture becomes h x w for odd turns.
GraphPicture TurnPicture(const GraphPicture& picture, std::int32_t quarterTurns);
// Each pixel becomes a factor x factor block, factor 1..16; empty outside that range.
GraphPicture ScalePicture(const GraphPicture& picture, std::int32_t factor);

// ---------------------------------------------------------------------------
// Sound. Sounds are plain values that the program owns. They play through
// one 44100 Hz 16-bit stereo stream (winmm's waveOut), which the first
// StartSound opens (some tens of milliseconds) and CloseGraph and the end of
// main close; the next StartSound opens it again, also after the device failed
// mid-way, which stops every voice. Sounds play while the window exists,
// shown or not; once it is gone they stop. At most 16 voices play at once,
// mixed for each output frame by this rule: a mono voice goes to both
// channels; a voice at rate r gives its output frame k from source frame
// i = floor(k * r / 44100) and f = k * r mod 44100 as
// floor((s[i] * (44100 - f) + s[i + 1] * f + 22050) / 44100), where s[i + 1]
// past the last frame is the first frame for a looped voice and the last one
// otherwise, so a 44100 Hz voice plays sample for sample; the voices' sum is
// clamped to -32768..32767. At most 50 ms is queued ahead, so a sound starts
// within about that.
//
// Loading reads WAV: PCM of 8, 16, 24 or 32 bits and 32-bit IEEE float, 1 or
// 2 channels, 8000..192000 Hz, plain or WAVE_FORMAT_EXTENSIBLE, chunks in any
// order (unknown ones skipped, odd sizes padded). To 16 bits: 8-bit s becomes
// (s - 128) << 8; 24 and 32 bits keep their high 16 bits; float f becomes
// clamp(round(f * 32767), -32768, 32767), halves away from zero, NaN 0. A
// partial last frame is dropped. Every failure gives an empty sound: a
// missing or refused file (Files' path rules, over 256 MiB), another format
// (compressed, more than 2 channels), a truncated file, sizes that disagree,
// a RIFF size larger than the file, a chunk that runs past it. None of these
// names is one that <windows.h> defines, so a program may include both.
// ---------------------------------------------------------------------------

// Samples as signed 16-bit integers, channel by channel for each frame
// (left, right for stereo), at SampleRate frames a second. Well-formed: a
// rate of 8000..192000, 1 or 2 channels and a whole number of frames; given
// a malformed sound, an operation plays nothing and returns false or 0.
struct GraphSound {
    std::int32_t SampleRate = 0;
    std::int32_t Channels = 0; // 1 or 2
    std::vector<std::int16_t> Samples;
};

// Reads a WAV file (ANSI path); an empty sound on any failure.
GraphSound LoadSound(std::string_view path);
// Reads a WAV file (UTF-8 path); an empty sound on any failure.
GraphSound LoadSound(std::u8string_view path);
// Decodes a WAV file held in memory, as LoadSound.
GraphSound DecodeSound(const void* data, std::size_t size);
// Writes the sound as a 16-bit PCM WAV file, as SavePicture; false for an empty or malformed one.
bool SaveSound(std::string_view path, const GraphSound& sound);
// Writes the sound as a 16-bit PCM WAV file (UTF-8 path), as SavePicture.
bool SaveSound(std::u8string_view path, const GraphSound& sound);
// A square wave at 44100 Hz, mono: N = milliseconds * 441 / 10 samples (whole
// division), sample n = +L when n * frequency mod 44100 < 22050, else -L, with
// L = 8192 * min(220, n, N - 1 - n) / 220 (whole division): a quarter of full
// scale with 220-sample (5 ms) linear fades, which overlap below 10 ms.
// Empty outside 20..20000 Hz or 0..60000 ms.
GraphSound ToneSound(std::int32_t frequency, std::int32_t milliseconds);
// Starts the sound from a copy of its samples and returns at once: a voice
// number > 0, never reused, or 0 when nothing can play (no audio device, no
// window, a malformed or empty sound, 16 voices already playing).
std::int32_t StartSound(const GraphSound& sound, bool loop);
// Stops that voice; nothing for one that has ended or never was.
void StopSound(std::int32_t voice);
// Stops every voice.
void StopSounds();
// True while the voice still has samples to hand to the device.
bool SoundPlaying(std::int32_t voice);
// StartSound(ToneSound(frequency, milliseconds), false): the learner's beep.
void PlayTone(std::int32_t frequency, std::int32_t milliseconds);

// ---------------------------------------------------------------------------
// Failures. An operation that reports failure through its result (false, an
// empty picture, a line ended without Enter) leaves a reason on the calling
// thread: a short English sentence naming the operation and the cause, with
// the system's cause where there is one, such as "LoadPicture: cannot open
// 'walker.png': the file does not exist". Each operation named here that
// succeeds empties it, and so does CloseGraph; the others leave it as it is.
// Nothing is shown or logged: the program asks. Set by ShowGraph, SetZoom,
// SetScaledFullScreen, SetGraphSize, SetDisplayMode, RestoreDisplayMode,
// CoverScreen, SetFullScreen, both ReadLines, CaptureConsole, SaveGraph,
// SavePicture, LoadPicture, DecodePicture, GrabPicture, both BeginPictures,
// EndPicture, FlipPicture, TurnPicture, ScalePicture, LoadSound, SaveSound
// and StartSound (PlayTone's is StartSound's).
// ---------------------------------------------------------------------------

// The calling thread's last failure, or empty; valid until that thread's next operation.
std::string_view GraphFailure();

#endif // C++20
#endif // C++
