// Draws what graphsketch or graphtour should show, by making the platform
// calls of each program's steps directly on a memory device context made like
// the library's back buffer (a fresh bitmap compatible with the screen, never
// cleared), and saves it as a BMP file with the library's picture encoder.
// The examples mover, paint and greeting draw what their input made: the
// square's corner, the stroke's points, the name typed (none: the question
// with the line's caret).
//   reference_picture sketch|tour WIDTH HEIGHT OUT.bmp
//   reference_picture mover WIDTH HEIGHT OUT.bmp X Y
//   reference_picture paint WIDTH HEIGHT OUT.bmp [X Y]...
//   reference_picture greeting WIDTH HEIGHT OUT.bmp [NAME]
#include <windows.h>

#include "PictureEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace graph::detail;

namespace {

// A COLORREF holds blue in its high byte and red in its low one, so red is 0x0000FF.
constexpr COLORREF Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, Yellow = 0x00FFFF;

// Selects a new pen or brush and deletes the one it replaces, like the library.
void Replace(HDC dc, HGDIOBJ fresh) {
    // An object must leave the context before it is deleted, hence this nesting. The first call
    // for each kind gets a stock object back, and deleting those has no effect.
    DeleteObject(SelectObject(dc, fresh));
}

// Makes shapes show only their outlines; the gaps of dashed lines and the space around letters
// keep what is already there.
void Hollow(HDC dc) {
    Replace(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, TRANSPARENT);
}

// The background colour goes with the brush because, in opaque mode, it fills the gaps of dashed
// pens.
void Fill(HDC dc, COLORREF colour) {
    Replace(dc, CreateSolidBrush(colour));
    SetBkColor(dc, colour);
}

// The quarter arc that both programs end with, centred on the bottom-left
// corner of a client area of height h.
void CornerArc(HDC dc, int h) {
    // The box is a circle of radius h about (0, h). Arc runs counterclockwise by default, from the
    // rightmost point (h, h) to the top (0, 0), so exactly the quarter inside the client area is
    // drawn.
    Arc(dc, -h, 0, h, 2 * h, h, h, 0, 0);
}

// The order of attribute changes matters, as each shape takes what is selected at that moment: the
// first ellipse has red dashes with yellow gaps, the second blue dashes with green gaps.
void Sketch(HDC dc, int h) {
    Replace(dc, CreatePen(PS_SOLID, 1, Red));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 640, 480);
    Fill(dc, Yellow);
    Replace(dc, CreatePen(PS_DASH, 1, Red));
    Ellipse(dc, 160, 290, 240, 410);
    Fill(dc, Green);
    Rectangle(dc, 300, 30, 500, 140);
    Replace(dc, CreatePen(PS_DASH, 1, Blue));
    Ellipse(dc, 50, 150, 150, 250);
    // The dashed blue pen stays selected for the arc; only its gaps become transparent.
    Hollow(dc);
    CornerArc(dc, h);
}

void Tour(HDC dc, int h) {
    // Plots y = x * x. With a height of 480 the last visible point is i = 21 at y = 441; from i =
    // 22, at 484, SetPixel falls outside the bitmap and draws nothing.
    for (int i = 0; i <= 100; ++i)
        SetPixel(dc, i, i * i, Red);
    // Set before the outlines because they overlap: the line must stay visible through the circle
    // drawn over it.
    Hollow(dc);
    Replace(dc, CreatePen(PS_SOLID, 1, Green));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 100, 100);
    Ellipse(dc, 50, 50, 150, 150);
    Rectangle(dc, 200, 200, 300, 250);
    Replace(dc, CreatePen(PS_SOLID, 1, 0x008000));
    Ellipse(dc, 50, 75, 150, 125);
    // Starts at the left point of the circle and goes counterclockwise by way of the bottom and
    // right to the top: three quarters of it, closed by a straight line.
    Chord(dc, 150, 50, 250, 150, 150, 100, 200, 50);
    SetTextColor(dc, Yellow);
    TextOutA(dc, 200, 100, "Abracadabra", 11);
    // The escapement of 450 is in tenths of a degree, so the second text climbs at 45 degrees.
    Replace(dc, CreateFontA(14, 0, 450, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, "Arial"));
    TextOutA(dc, 300, 100, "Abracadabra", 11);
    SetBkMode(dc, OPAQUE);
    Fill(dc, Yellow);
    Replace(dc, CreatePen(PS_SOLID, 1, 0xFF00FF));
    RoundRect(dc, 445, 178, 590, 289, 30, 45);
    Replace(dc, CreatePen(PS_DASH, 1, Blue));
    Hollow(dc);
    CornerArc(dc, h);
}

// A rectangle in one colour, outline and fill, as the examples clear and draw.
void Block(HDC dc, COLORREF colour, int left, int top, int right, int bottom) {
    // Rectangle leaves out its right and bottom edges, so 0, 0, width, height covers the bitmap
    // exactly, and a square given as x to x + 40 is 40 pixels wide.
    Replace(dc, CreatePen(PS_SOLID, 1, colour));
    Fill(dc, colour);
    Rectangle(dc, left, top, right, bottom);
}

// Needs one point in corner; main ensures it by accepting mover only with seven arguments.
void Mover(HDC dc, int width, int height, const std::vector<POINT>& corner) {
    Block(dc, 0x302010, 0, 0, width, height);
    Block(dc, 0x00C0FF, corner[0].x, corner[0].y, corner[0].x + 40, corner[0].y + 40);
}

// An empty stroke leaves the plain white canvas.
void Paint(HDC dc, int width, int height, const std::vector<POINT>& stroke) {
    constexpr COLORREF Ink = 0x800000;
    Block(dc, 0xFFFFFF, 0, 0, width, height);
    Replace(dc, CreatePen(PS_SOLID, 1, Ink));
    for (std::size_t i = 0; i < stroke.size(); ++i) {
        if (i > 0) {
            MoveToEx(dc, stroke[i - 1].x, stroke[i - 1].y, nullptr);
            LineTo(dc, stroke[i].x, stroke[i].y);
        }
        // LineTo leaves out its end pixel, so this one completes the segment. For the first point,
        // which has no segment, it is the only mark.
        SetPixel(dc, stroke[i].x, stroke[i].y, Ink);
    }
}

void Text(HDC dc, int x, int y, const std::wstring& text) {
    TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
}

// A null name gives the state before typing, with the caret; otherwise the typed name and the two
// lines after it are drawn. An empty name still counts as typed.
void Greeting(HDC dc, int width, int height, const char* name) {
    constexpr COLORREF Background = 0x402010, Ink = 0xF0F0F0;
    const HBRUSH brush = CreateSolidBrush(Background);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    // FillRect takes the brush as an argument without selecting it, so it can be deleted directly.
    DeleteObject(brush);
    Replace(dc,
            CreateFontA(28, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial"));
    SetTextColor(dc, Ink);
    // The context is still in opaque mode, so each letter's cell is painted; using the fill colour
    // makes that invisible.
    SetBkColor(dc, Background);
    Text(dc, 40, 60, L"What is your name?");
    if (!name) {
        TEXTMETRICW metrics{};
        // Must follow the font's selection, as the caret is one pixel wide and as tall as that
        // font.
        GetTextMetricsW(dc, &metrics);
        const HBRUSH caret = CreateSolidBrush(Ink);
        const RECT bar{40, 110, 41, 110 + metrics.tmHeight};
        FillRect(dc, &bar, caret);
        DeleteObject(caret);
        return;
    }
    wchar_t wide[64]{};
    // The arguments of main are in the ANSI code page. The limit is one less than the array, whose
    // zeroed last element therefore always ends the text.
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 63);
    Text(dc, 40, 110, wide);
    Text(dc, 40, 180, L"Hello, " + std::wstring(wide) + L"!");
    Text(dc, 40, 240, L"Press any key to end.");
}

// The encoder's output callback. The context is the address of SaveBmp's file pointer: a failed
// write closes the file and sets that pointer to null, so later calls do nothing and SaveBmp can
// tell.
void WriteToFile(void* context, void* data, int size) {
    FILE*& out = *static_cast<FILE**>(context);
    if (out && size > 0 && std::fwrite(data, static_cast<std::size_t>(size), 1, out) != 1) {
        std::fclose(out);
        out = nullptr;
    }
}

// A top-down 32-bit DIB of width x height: the back buffer's kind.
BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

bool SaveBmp(HDC dc, HBITMAP bitmap, int width, int height, const char* path) {
    BITMAPINFO info = TopDown32(width, height);
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) !=
        height)
        return false;
    std::vector<unsigned char> rgb;
    rgb.reserve(pixels.size() * 3);
    for (const DWORD pixel : pixels) {
        rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.push_back(static_cast<unsigned char>(pixel));
    }
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    const bool encoded =
        EncodePicture(PictureFormat::Bmp, width, height, 3, rgb.data(), WriteToFile, &out);
    return out && std::fclose(out) == 0 && encoded;
}

} // namespace

int main(int argc, char** argv) {
    const bool fixed =
        argc == 5 && (std::strcmp(argv[1], "sketch") == 0 || std::strcmp(argv[1], "tour") == 0);
    const bool mover = argc == 7 && std::strcmp(argv[1], "mover") == 0;
    const bool paint = argc >= 5 && argc % 2 == 1 && std::strcmp(argv[1], "paint") == 0;
    const bool greeting = (argc == 5 || argc == 6) && std::strcmp(argv[1], "greeting") == 0;
    if (!fixed && !mover && !paint && !greeting) {
        std::fprintf(stderr, "usage: reference_picture sketch|tour WIDTH HEIGHT OUT.bmp\n"
                             "       reference_picture mover WIDTH HEIGHT OUT.bmp X Y\n"
                             "       reference_picture paint WIDTH HEIGHT OUT.bmp [X Y]...\n"
                             "       reference_picture greeting WIDTH HEIGHT OUT.bmp [NAME]\n");
        return 2;
    }
    std::vector<POINT> points;
    for (int i = 5; i + 1 < argc; i += 2)
        points.push_back(POINT{std::atoi(argv[i]), std::atoi(argv[i + 1])});
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const HDC dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = TopDown32(width, height);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap) {
        std::fprintf(stderr, "reference_picture: no %d x %d bitmap\n", width, height);
        return 1;
    }
    const HGDIOBJ placeholder = SelectObject(dc, bitmap);
    const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
    const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    if (std::strcmp(argv[1], "sketch") == 0)
        Sketch(dc, height);
    else if (std::strcmp(argv[1], "tour") == 0)
        Tour(dc, height);
    else if (mover)
        Mover(dc, width, height, points);
    else if (greeting)
        Greeting(dc, width, height, argc == 6 ? argv[5] : nullptr);
    else
        Paint(dc, width, height, points);
    DeleteObject(SelectObject(dc, pen));
    DeleteObject(SelectObject(dc, brush));
    DeleteObject(SelectObject(dc, font));
    SelectObject(dc, placeholder);
    const bool saved = SaveBmp(dc, bitmap, width, height, argv[4]);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (!saved)
        std::fprintf(stderr, "reference_picture: could not write %s\n", argv[4]);
    return saved ? 0 : 1;
}
