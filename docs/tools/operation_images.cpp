// operation_images OUTDIR: draws one small picture per drawing operation with
// the library and writes each as OUTDIR/<Operation>.bmp with SaveGraph.
// scripts/operation-images.sh turns them into docs/images/ops/*.png, and a test
// checks that the committed pictures still match what the library draws.
//
// Every case starts from a fresh 160 x 120 back buffer with the default pen,
// brush and font, filled white, as after a resize of the window.
#include "GraphState.h"
#include "PictureEncoder.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

using namespace graph::detail;

namespace {

// Runs a table of small drawing scenes and saves what each leaves in the library's back buffer.
// main walks Cases in order: FreshBuffer resets the shared buffer, the case's function draws into
// it through the library's global drawing state, and SaveGraph writes the result under the case's
// name. Because of the reset, a scene can change pen, brush and font without restoring them. Disc,
// Checker and SavedPicture supply test pictures and backgrounds to the picture scenes. The first
// failure ends the run with exit code 1.
constexpr int Width = 160;
constexpr int Height = 120;
constexpr float Pi = std::numbers::pi_v<float>;

// The name doubles as the output file's base name, so it must be unique and valid in a path. The
// draw functions are lambdas without captures, which is what lets them convert to plain function
// pointers.
struct Case {
    const char* operation;
    void (*draw)();
};

// A size x size picture: a disc of colour on outside, with the transparency t
// growing from the left edge (0) to the right one (tRight).
GraphPicture Disc(std::int32_t size, GraphColor colour, GraphColor outside, GraphColor tRight = 0) {
    GraphPicture picture;
    picture.Width = size;
    picture.Height = size;
    const double r = size / 2.0;
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) {
            // Distances are taken from pixel centres, hence the 0.5; this keeps the disc symmetric
            // for even and odd sizes.
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            // Integer arithmetic, rounded down: with size 60 and tRight 200, x = 30 gives 200 * 30
            // / 59 = 101, and x = 59 gives the full 200. size must be at least 2, or the divisor
            // is zero.
            const GraphColor t =
                tRight * static_cast<GraphColor>(x) / static_cast<GraphColor>(size - 1);
            // The shift binds tighter than the or, so t lands in the top byte; colour must leave
            // that byte zero. outside is stored as given, without the gradient.
            picture.Pixels.push_back(dx * dx + dy * dy <= r * r ? colour | t << 24 : outside);
        }
    }
    return picture;
}

// Grey and white squares, so that transparency shows.
void Checker() {
    // Pen and brush share the grey so that the squares show no outline. Both stay grey for
    // whatever the caller draws next.
    SetPenColor(0xC0C0C0);
    SetBrushColor(0xC0C0C0);
    for (std::int32_t y = 0; y < Height; y += 10) {
        // Odd rows start 10 pixels further right, which staggers the squares. Only the grey ones
        // are drawn; the white ones are the background showing through.
        for (std::int32_t x = (y / 10 % 2) * 10; x < Width; x += 20)
            DrawRectangle(x, y, x + 10, y + 10);
    }
}

// The file of a picture saved with SavePicture, for the loading pictures.
std::string SavedPicture(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its result with a backslash, so the name can be appended directly. The
    // file stays on disk until the caller deletes it.
    const std::string path = std::string(temp) + name;
    SavePicture(path, Disc(60, 0x3030E0, GraphNoColor, 200));
    return path;
}

const Case Cases[] = {
    {"SetPenStyle",
     [] {
         for (std::int32_t style = 0; style <= 4; ++style) {
             SetPenStyle(style);
             DrawLine(10, 16 + 22 * style, 150, 16 + 22 * style);
         }
     }},
    {"SetPenColor",
     [] {
         const GraphColor colours[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00C0C0, 0xC000C0};
         std::int32_t x = 20;
         for (GraphColor colour : colours) {
             SetPenColor(colour);
             DrawLine(80, 110, x, 12);
             x += 30;
         }
     }},
    {"SetSolidBrush",
     [] {
         // The diagonal is drawn first so that the rectangle's solid inside visibly covers it; the
         // SetHollowBrush scene draws the same one to show the opposite.
         DrawLine(0, 0, 160, 120);
         SetHollowBrush();
         SetSolidBrush();
         // A hollow brush's colour does not survive: colour it once it is solid.
         SetBrushColor(0x00C0FF);
         SetPenStyle(1);
         DrawRectangle(30, 25, 130, 95);
     }},
    {"SetHollowBrush",
     [] {
         DrawLine(0, 0, 160, 120);
         SetBrushColor(0x00C0FF);
         SetHollowBrush();
         SetPenStyle(1);
         DrawRectangle(30, 25, 130, 95);
     }},
    {"SetBrushColor",
     [] {
         const GraphColor colours[] = {0x3030E0, 0x30C030, 0xE03030};
         std::int32_t x = 35;
         for (GraphColor colour : colours) {
             SetBrushColor(colour);
             // The centres are 45 apart and the radius is 28, so neighbours overlap and the later
             // circle lies on top.
             DrawCircle(x, 60, 28);
             x += 45;
         }
     }},
    {"DrawPixel",
     [] {
         for (std::int32_t x = 4; x < Width; x += 4) {
             for (std::int32_t y = 4; y < Height; y += 4) {
                 const std::int32_t dx = x - 80, dy = y - 60;
                 // Comparing squared distances keeps the test in integers: dots within 25 of the
                 // centre are red, those from there to 50 black.
                 if (dx * dx + dy * dy < 50 * 50)
                     DrawPixel(x, y, dx * dx + dy * dy < 25 * 25 ? 0x0000FF : 0x000000);
             }
         }
     }},
    {"DrawLine",
     [] {
         for (std::int32_t i = 0; i < 8; ++i) {
             DrawLine(80, 60, 10 + 20 * i, 10);
             DrawLine(80, 60, 10 + 20 * i, 110);
         }
     }},
    {"DrawCircle", [] { DrawCircle(80, 60, 45); }},
    {"DrawEllipse", [] { DrawEllipse(80, 60, 65, 35); }},
    {"DrawRectangle", [] { DrawRectangle(20, 20, 140, 100); }},
    {"DrawRoundRect", [] { DrawRoundRect(20, 20, 140, 100, 40, 30); }},
    {"DrawArc", [] { DrawArc(80, 60, 60, 45, Pi / 4, 3 * Pi / 2); }},
    {"DrawChord",
     [] {
         SetBrushColor(0x00C0FF);
         DrawChord(80, 60, 60, 45, Pi / 4, 3 * Pi / 2);
     }},
    {"DrawPie",
     [] {
         SetBrushColor(0x00C0FF);
         DrawPie(80, 60, 60, 45, Pi / 4, 3 * Pi / 2);
     }},
    {"DrawPolygon",
     [] {
         SetBrushColor(0x00C0FF);
         // The corners are listed by skipping one each time round the pentagon, so the outline
         // crosses itself and forms a star.
         DrawPolygon({{80, 8}, {112, 104}, {30, 44}, {130, 44}, {48, 104}});
     }},
    {"DrawPolyline",
     [] {
         std::array<GraphPoint, 31> wave{};
         for (std::size_t i = 0; i < wave.size(); ++i) {
             // 31 points at steps of Pi / 7.5 end at 4 Pi, two full waves from x = 5 to x = 155.
             // The sine is subtracted below because y grows downwards.
             const float t = static_cast<float>(i) * Pi / 7.5f;
             wave[i] = {static_cast<std::int32_t>(5 + 5 * i),
                        static_cast<std::int32_t>(std::lround(60 - 40 * std::sin(t)))};
         }
         DrawPolyline(wave);
     }},
    {"FillArea",
     [] {
         DrawCircle(80, 60, 45);
         // The circle spans x = 35 to 125, so the line overshoots it on both sides and leaves no
         // gap between the halves. The fill starts at (80, 40), in the upper half.
         DrawLine(30, 60, 131, 60);
         SetBrushColor(0x00C0FF);
         FillArea(80, 40, 0x000000);
     }},
    {"SetFontColor",
     [] {
         const GraphColor colours[] = {0x0000C0, 0x008000, 0xC00000, 0x808080};
         std::int32_t y = 14;
         for (GraphColor colour : colours) {
             SetFontColor(colour);
             WriteText(16, y, "Font colour");
             y += 24;
         }
     }},
    {"SelectFont",
     [] {
         SetHollowBrush();
         SelectFont("Liberation Serif", 28, 700, true, false, false, 0);
         WriteText(8, 6, "Serif");
         SelectFont("Liberation Sans", 16, 400, false, true, false, 0);
         WriteText(8, 44, "underlined");
         SelectFont("Liberation Mono", 16, 400, false, false, true, 0);
         WriteText(8, 66, "struck");
         // The last argument is in tenths of a degree, counterclockwise: 300 is 30 degrees. The
         // text therefore starts near the bottom edge and climbs.
         SelectFont("Liberation Sans", 16, 700, false, false, false, 300);
         WriteText(92, 112, "30 degrees");
     }},
    {"WriteText",
     [] {
         WriteText(10, 8, "WriteText(10, 8)");
         // The red dot marks the very point passed to WriteText, showing which corner of the text
         // it places.
         DrawPixel(10, 8, 0x0000FF);
         SetBrushColor(0x80FFFF);
         WriteText(10, 36, "opaque box");
         SetHollowBrush();
         WriteText(10, 64, "transparent");
         // The explicit length of 10 carries the text past the embedded NUL; built from the
         // literal alone, the view would end after three characters.
         WriteText(10, 92, std::string_view("NUL\0inside", 10));
     }},
    {"WriteTextUtf8",
     [] {
         SetHollowBrush();
         SelectFont("Liberation Sans", 18, 400, false, false, false, 0);
         WriteText(10, 8, u8"Grüße");
         WriteText(10, 34, u8"Ελληνικά");
         WriteText(10, 60, u8"Кириллица");
         // The byte 0xFF can never occur in valid UTF-8, so this line shows how malformed input is
         // drawn.
         WriteText(10, 86, u8"bad \xFF byte");
     }},
    {"TextWidth",
     [] {
         SetHollowBrush();
         SelectFont("Liberation Sans", 20, 700, false, false, false, 0);
         std::int32_t y = 20;
         for (const std::string_view text : {"centred", "by TextWidth"}) {
             const std::int32_t width = TextWidth(text);
             const std::int32_t x = (Width - width) / 2;
             WriteText(x, y, text);
             DrawLine(x, y + 26, x + width, y + 26);
             y += 46;
         }
     }},
    {"TextHeight",
     [] {
         SetHollowBrush();
         std::int32_t y = 6;
         for (const std::int32_t height : {14, 22, 32}) {
             SelectFont("Liberation Serif", height, 400, false, false, false, 0);
             const std::string_view text = "Height";
             WriteText(10, y, text);
             // Measured after SelectFont, so the box matches the font just used. The hollow brush
             // matters here: the box is drawn over the text.
             DrawRectangle(8, y, 12 + TextWidth(text), y + TextHeight(text));
             y += TextHeight(text) + 4;
         }
     }},
    {"SaveGraph",
     [] {
         SetBrushColor(0xE0E0E0);
         DrawRectangle(10, 10, 150, 110);
         SetBrushColor(0x3030E0);
         DrawCircle(50, 50, 25);
         SetHollowBrush();
         WriteText(20, 84, "SaveGraph(\"a.png\")");
     }},
    {"ClearGraph",
     [] {
         DrawLine(0, 0, 160, 120);
         ClearGraph(0xF0D8B0);
         DrawRectangle(40, 30, 120, 90);
     }},
    {"DrawPixels",
     [] {
         std::vector<GraphColor> block(100 * 70);
         for (std::size_t i = 0; i < block.size(); ++i) {
             const auto x = static_cast<GraphColor>(i % 100), y = static_cast<GraphColor>(i / 100);
             // Scales both axes to the full byte: x = 99 and y = 69 give 255. Red grows to the
             // right, green downwards, and blue stays at 0x80.
             block[i] = (x * 255 / 99) | (y * 255 / 69) << 8 | 0x80u << 16;
         }
         DrawPixels(10, 10, 100, block);
         // This copy would reach (210, 150), beyond the 160 x 120 buffer, so it shows clipping at
         // the right and bottom.
         DrawPixels(110, 80, 100, block);
     }},
    {"ReadPixels",
     [] {
         SetBrushColor(0x3030E0);
         DrawCircle(40, 40, 30);
         std::vector<GraphColor> block(70 * 70);
         // The 70 x 70 block from (5, 5) encloses the whole circle, which spans 10 to 70 both
         // ways.
         ReadPixels(5, 5, 70, block);
         DrawPixels(85, 45, 70, block);
     }},
    {"ReadPixel",
     [] {
         const GraphColor colours[] = {0x3030E0, 0x30C030, 0xE03030};
         for (std::int32_t i = 0; i < 3; ++i) {
             SetBrushColor(colours[i]);
             DrawRectangle(10 + 50 * i, 10, 50 + 50 * i, 50);
         }
         for (std::int32_t i = 0; i < 3; ++i) {
             // Samples the middle of rectangle i, which starts at 10 + 50 * i and is 40 wide, then
             // fills a 30 x 40 block with the colour read.
             const std::vector<GraphColor> swatch(30 * 40, ReadPixel(30 + 50 * i, 30));
             DrawPixels(15 + 50 * i, 70, 30, swatch);
         }
     }},
    {"DrawPicture",
     [] {
         Checker();
         // Opaque on the left, nearly invisible on the right, invisible around.
         DrawPicture(10, 10, Disc(70, 0x3030E0, GraphNoColor, 230));
         // tRight is left at 0, so this disc is opaque. It runs past the right and bottom edges of
         // the buffer.
         DrawPicture(120, 60, Disc(70, 0x30A030, GraphNoColor));
     }},
    {"DrawPictureRectangle",
     [] {
         Checker();
         GraphPicture sheet;
         sheet.Width = 120;
         sheet.Height = 40;
         const GraphColor colours[] = {0x3030E0, 0x30A030, 0xE03030};
         // Pixels are appended row by row, so y must be the outer loop. x / 40 picks the disc and
         // x % 40 the column in it: x = 95 is column 15 of the third.
         for (std::int32_t y = 0; y < 40; ++y) {
             for (std::int32_t x = 0; x < 120; ++x)
                 sheet.Pixels.push_back(Disc(40, colours[x / 40], GraphNoColor)
                                            .Pixels[static_cast<std::size_t>(y * 40 + x % 40)]);
         }
         DrawPicture(20, 10, sheet);
         // The last four arguments cut out the 40 x 40 part starting at x = 40, the middle disc of
         // the sheet.
         DrawPicture(60, 70, sheet, 40, 0, 40, 40);
     }},
    {"GrabPicture",
     [] {
         SetBrushColor(0x3030E0);
         DrawCircle(20, 40, 30);
         // The area starts 20 pixels left of the buffer, so the grab also covers columns that do
         // not exist there. It must come before ClearGraph, which wipes the original and leaves
         // the copy alone on view.
         const GraphPicture grabbed = GrabPicture(-20, 0, 80, 80);
         ClearGraph(0xFFFFFF);
         Checker();
         DrawPicture(70, 30, grabbed);
     }},
    {"MakeTransparent",
     [] {
         Checker();
         GraphPicture coin = Disc(60, 0x30C0F0, 0xFF00FF);
         DrawPicture(10, 30, coin);
         // Magenta serves as the key because the coin's own colour differs from it; the same
         // picture is drawn before and after the change.
         MakeTransparent(coin, 0xFF00FF);
         DrawPicture(90, 30, coin);
     }},
    {"LoadPicture",
     [] {
         Checker();
         const std::string path = SavedPicture("graph-op-load.png");
         DrawPicture(10, 30, LoadPicture(path));
         HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
         // Reads the file into memory so that DecodePicture gets the same bytes LoadPicture took
         // from disk; the two results stand side by side.
         std::vector<unsigned char> bytes(GetFileSize(file, nullptr));
         DWORD read = 0;
         ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
         // The handle must be closed before DeleteFileA: it was opened without FILE_SHARE_DELETE,
         // so deletion would fail while it is open.
         CloseHandle(file);
         DeleteFileA(path.c_str());
         DrawPicture(90, 30, DecodePicture(bytes.data(), read));
     }},
    {"SavePicture",
     [] {
         Checker();
         const std::string png = SavedPicture("graph-op-save.png");
         // Drops the three letters of the extension and keeps the dot: graph-op-save.png becomes
         // graph-op-save.bmp.
         const std::string bmp = png.substr(0, png.size() - 3) + "bmp";
         SavePicture(bmp, LoadPicture(png));
         DrawPicture(10, 30, LoadPicture(png));
         DrawPicture(90, 30, LoadPicture(bmp));
         DeleteFileA(png.c_str());
         DeleteFileA(bmp.c_str());
     }},
};

// A fresh buffer with default attributes, as the window thread makes on a resize.
bool FreshBuffer() {
    // SendMessageA returns once the window procedure has handled WM_SIZE, so the new buffer can be
    // used right after; a posted message would not ensure that. The guard is taken afterwards,
    // since holding it here could block a handler that needs it too.
    SendMessageA(GraphState.WindowHandle, WM_SIZE, 0, MAKELPARAM(Width, Height));
    BufferGuard guard;
    if (!GraphState.BufferDC)
        return false;
    const HBRUSH white = CreateSolidBrush(0xFFFFFF);
    const RECT all{0, 0, Width, Height};
    // FillRect takes the brush as an argument and selects nothing into the DC, so the default
    // brush stays in place. It leaves out the right and bottom edges, so this rectangle covers
    // exactly 160 x 120.
    FillRect(GraphState.BufferDC, &all, white);
    DeleteObject(white);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: operation_images OUTDIR\n");
        return 2;
    }
    // Checked before the loop because FreshBuffer sends its message to this window.
    if (!GraphState.WindowHandle) {
        std::fprintf(stderr, "operation_images: the library has no window (no display?)\n");
        return 1;
    }
    for (const Case& c : Cases) {
        const std::string path = std::string(argv[1]) + "/" + c.operation + ".bmp";
        if (!FreshBuffer()) {
            std::fprintf(stderr, "operation_images: no back buffer\n");
            return 1;
        }
        c.draw();
        if (!SaveGraph(path)) {
            std::fprintf(stderr, "operation_images: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
