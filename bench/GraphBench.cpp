// Times each library operation against the raw platform calls it maps to, in
// the same run, and prints medians and ratios (library / raw).
//
// Drawing goes into the library's back buffer and, for the raw calls, into a
// memory device context of the same size and format. Library and raw batches
// alternate, so drift in the machine's speed hits both alike. The present
// rows are not here: scripts/bench.sh runs them as processes of their own
// (PresentLibrary.cpp against PresentFloor.cpp).
#include "GraphState.h"
#include "Frames.h"
#include "PresentMeasure.h"

#include "JpegBench.h"

#include "StbImageFlags.h"
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace graph::detail;

namespace {

// The canvas and the raw bitmap share this size, and the loops and coordinates below count on it.
constexpr int Width = 640;
constexpr int Height = 480;
// With the warm-up round, each side of a row runs 32 times its reps: 20000 reps make 640000 calls.
constexpr int Batches = 31;

using presentbench::Median;
using presentbench::Now;

// A memory device context of the canvas's size and format: a top-down 32-bit
// DIB section.
HDC RawDC() {
    // Made on the first call and kept until the process ends, so pens, brushes and fonts selected
    // by one benchmark are still in place when the next one starts.
    static HDC dc = [] {
        const HDC memory = CreateCompatibleDC(nullptr);
        const BITMAPINFO info = DibInfo(Width, -Height);
        void* bits = nullptr;
        // A new memory DC holds a 1x1 monochrome bitmap; until the section is selected, drawing
        // would have almost nowhere to go.
        SelectObject(memory, CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        return memory;
    }();
    return dc;
}

// One line of the final table. Both times are seconds per call; target is the highest ratio that
// still passes, and 0 marks a row shown for comparison only.
struct Row {
    std::string name;
    double library;
    double raw;
    double target;
};

// Filled by Measure, MeasureInTurns and MeasureStartup in the order they run, and read by
// PrintTable, which therefore has to come after them.
std::vector<Row> rows;

// One untimed round of both, so caches and lazily made objects are ready.
template <class Library, class Raw> void WarmUp(int reps, Library& library, Raw& raw) {
    // The callables come by reference and get the same i values as the timed batches, so the state
    // they warm is the state that is then measured.
    for (int i = 0; i < reps; ++i) {
        library(i);
        raw(i);
    }
}

// Per-call seconds of library and raw, medians over alternating batches.
template <class Library, class Raw>
void Measure(const char* name, double target, int reps, Library library, Raw raw) {
    WarmUp(reps, library, raw);
    std::vector<double> libraryTimes, rawTimes;
    for (int b = 0; b < Batches; ++b) {
        // The clock is read twice around the whole batch and the difference divided by reps, so
        // the cost of reading it is spread over the calls and hardly shows in operations of a few
        // nanoseconds.
        const auto runLibrary = [&] {
            const double start = Now();
            for (int i = 0; i < reps; ++i)
                library(i);
            libraryTimes.push_back((Now() - start) / reps);
        };
        const auto runRaw = [&] {
            const double start = Now();
            for (int i = 0; i < reps; ++i)
                raw(i);
            rawTimes.push_back((Now() - start) / reps);
        };
        // Of the 31 batches the 16 even ones run the library first and the 15 odd ones the raw
        // calls, so neither side gains from always running second.
        if (b % 2 == 0) {
            runLibrary();
            runRaw();
        } else {
            runRaw();
            runLibrary();
        }
    }
    // Each side gets its own median. PrintTable divides the two, so the ratio is one of medians
    // and not a median of per-batch ratios.
    rows.push_back({name, Median(libraryTimes), Median(rawTimes), target});
}

// The same for calls slow enough to time one by one (paints): library and raw
// calls take turns, so a drift in what a paint costs under Wine, strong just
// after a window is shown, falls on both alike.
template <class Library, class Raw>
void MeasureInTurns(const char* name, double target, int reps, Library library, Raw raw) {
    WarmUp(reps, library, raw);
    std::vector<double> libraryTimes, rawTimes;
    for (int b = 0; b < Batches; ++b) {
        double librarySum = 0, rawSum = 0;
        for (int i = 0; i < reps; ++i) {
            // Three clock reads bound two calls. With an even i the library call lies between
            // start and middle, with an odd i between middle and end; the sums below pick the
            // interval by the same test, so both tests have to change together.
            const double start = Now();
            if (i % 2 == 0)
                library(i);
            else
                raw(i);
            const double middle = Now();
            if (i % 2 == 0)
                raw(i);
            else
                library(i);
            const double end = Now();
            librarySum += i % 2 == 0 ? middle - start : end - middle;
            rawSum += i % 2 == 0 ? end - middle : middle - start;
        }
        // With 200 reps each side goes first 100 times in a batch, and the batch's mean is what
        // the median is taken over.
        libraryTimes.push_back(librarySum / reps);
        rawTimes.push_back(rawSum / reps);
    }
    rows.push_back({name, Median(libraryTimes), Median(rawTimes), target});
}

// The product wraps in unsigned arithmetic and the mask leaves the low 24 bits, so the top byte of
// the COLORREF stays 0. The multiplier is odd, so different i below 2^24 give different colours,
// and no setter is handed the colour it already has: 0 gives 0x000000, 1 gives 0x3779B1.
COLORREF Colour(int i) {
    return static_cast<COLORREF>((i * 2654435761u) & 0xFFFFFF);
}

// The point at an angle in radians on the ellipse around (x, y). The sine is subtracted because y
// grows downwards. For centre (320, 240), radii 100 and 80 and angle 2.5 the sums are 239.9 and
// 192.1, which round to (240, 192).
POINT RawArcPoint(int x, int y, int rx, int ry, float angle) {
    const long double wide = angle;
    return POINT{static_cast<LONG>(nearbyintl(x + rx * cosl(wide))),
                 static_cast<LONG>(nearbyintl(y - ry * sinl(wide)))};
}

// The fields left at zero mean no slant, underline or rotation and a default width. A positive
// lfHeight asks for the height of the character cell; a negative one would ask for that of the
// characters and give a larger font.
LOGFONTA RawFont(int height) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = 400;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = PROOF_QUALITY;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

void MeasureDrawing() {
    const HDC raw = RawDC();
    // The 20000 pixels run along the rows from the top left and end in row 31, so the calls touch
    // neighbouring memory, as a drawing loop does.
    Measure(
        "DrawPixel / SetPixel", 1.10, 20000,
        [](int i) { DrawPixel(i % Width, (i / Width) % Height, Colour(i)); },
        [raw](int i) { SetPixel(raw, i % Width, (i / Width) % Height, Colour(i)); });
    Measure(
        "DrawLine / MoveToEx+LineTo+MoveToEx", 1.10, 5000,
        [](int i) { DrawLine(10, 10 + i % 400, 600, 470 - i % 400); },
        [raw](int i) {
            // The old position is saved and put back, so the raw line leaves the DC's current
            // position unchanged; the name of the row counts both MoveToEx calls.
            POINT previous;
            MoveToEx(raw, 10, 10 + i % 400, &previous);
            LineTo(raw, 600, 470 - i % 400);
            MoveToEx(raw, previous.x, previous.y, nullptr);
        });
    Measure(
        "DrawCircle / Ellipse", 1.10, 2000, [](int i) { DrawCircle(320, 240, 10 + i % 100); },
        [raw](int i) {
            // Ellipse takes the corners of a box, not a centre and a radius: r = 10 gives (310,
            // 230) to (330, 250). The radii run from 10 to 109, so the circles stay inside the
            // canvas.
            const int r = 10 + i % 100;
            Ellipse(raw, 320 - r, 240 - r, 320 + r, 240 + r);
        });
    Measure(
        "DrawArc / Arc (points computed)", 1.10, 2000,
        [](int i) { DrawArc(320, 240, 100 + i % 50, 80, 0.001f * static_cast<float>(i), 2.5f); },
        [raw](int i) {
            // Arc takes points where DrawArc takes angles, so computing both points is part of the
            // raw cost. The start angle grows from 0 to 1.999 and stays below the end angle of
            // 2.5.
            const int rx = 100 + i % 50;
            const POINT start = RawArcPoint(320, 240, rx, 80, 0.001f * static_cast<float>(i));
            const POINT end = RawArcPoint(320, 240, rx, 80, 2.5f);
            Arc(raw, 320 - rx, 240 - 80, 320 + rx, 240 + 80, start.x, start.y, end.x, end.y);
        });
}

// Polygons pay for copying their points into the platform's point type; the
// u8 text pays for the conversion that the raw side makes too.
void MeasureShapesAndText() {
    const HDC raw = RawDC();
    // Both arrays are filled before timing starts and hold the same points: x runs from 20 to 619
    // and y stays between 40 and 440, inside the canvas.
    std::vector<GraphPoint> wave(1000);
    std::vector<POINT> rawWave(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const auto x = static_cast<std::int32_t>(20 + i * 600 / wave.size());
        const auto y = static_cast<std::int32_t>(240 + 200 * std::sin(static_cast<double>(i) / 30));
        wave[i] = {x, y};
        rawWave[i] = {x, y};
    }
    Measure(
        "DrawPolyline 1000 points / Polyline", 1.10, 200, [&](int) { DrawPolyline(wave); },
        [&](int) { Polyline(raw, rawWave.data(), static_cast<int>(rawWave.size())); });
    // One corner moves down by i % 50, so successive calls do not draw the same polygon.
    Measure(
        "DrawPolygon 5 points / Polygon", 1.10, 2000,
        [](int i) {
            DrawPolygon({{320, 40}, {438, 402}, {130, 178 + i % 50}, {510, 178}, {202, 402}});
        },
        [raw](int i) {
            const POINT star[] = {
                {320, 40}, {438, 402}, {130, 178 + i % 50}, {510, 178}, {202, 402}};
            Polygon(raw, star, 5);
        });
    // The lengths run from 6 to 15, within the 16 characters of the literal; the raw side passes
    // the same pointer and count.
    Measure(
        "TextWidth / GetTextExtentPoint32A", 1.10, 5000,
        [](int i) { return TextWidth(std::string_view("Graph bench text", 6 + i % 10)); },
        [raw](int i) {
            SIZE size;
            GetTextExtentPoint32A(raw, "Graph bench text", 6 + i % 10, &size);
            return size.cx;
        });
    Measure(
        "WriteText u8 / MultiByteToWideChar+TextOutW", 1.10, 2000,
        [](int) { WriteText(10, 10, u8"Grüße, Graph bench"); },
        [raw](int) {
            // The same UTF-8 bytes as the library's text. The literal is split after \x9F because
            // a hex escape takes in every hex digit that follows, and the e of the next word is
            // one.
            const char text[] = "Gr\xC3\xBC\xC3\x9F"
                                "e, Graph bench";
            wchar_t wide[32];
            // The terminator is left out of the count, so the returned length is what TextOutW
            // should draw: 20 bytes become 18 UTF-16 units, which fit the 32 of the buffer.
            const int length = MultiByteToWideChar(CP_UTF8, 0, text, sizeof text - 1, wide, 32);
            TextOutW(raw, 10, 10, wide, length);
        });
}

void MeasureAttributes() {
    const HDC raw = RawDC();
    Measure(
        "SetPenColor / read-create-select-delete", 1.05, 5000,
        [](int i) { SetPenColor(Colour(i)); },
        [raw](int i) {
            LOGPEN pen{};
            // The pen is read back from the DC before its colour is changed, so style and width
            // carry over from one call to the next.
            GetObjectA(GetCurrentObject(raw, OBJ_PEN), sizeof(pen), &pen);
            pen.lopnColor = Colour(i);
            // SelectObject returns the pen that was in the DC, which may be deleted once it is
            // out. Each call thus creates one pen and deletes one, and handles do not pile up; the
            // first one returned is a stock pen, which DeleteObject leaves alone.
            DeleteObject(SelectObject(raw, CreatePenIndirect(&pen)));
        });
    // A pen wider than 1 is a geometric pen, read as an EXTLOGPEN and remade
    // with ExtCreatePen.
    SetPenStyle(PS_DASH);
    SetPenWidth(5);
    const LOGBRUSH solid{BS_SOLID, 0, 0};
    // Puts a pen of the same style and width into the raw DC. The lambda below reads an EXTLOGPEN,
    // and GetObjectA fills one in only for a pen made by ExtCreatePen.
    DeleteObject(
        SelectObject(raw, ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 5,
                                       &solid, 0, nullptr)));
    Measure(
        "SetPenColor wide / read-ExtCreatePen-select-delete", 1.05, 5000,
        [](int i) { SetPenColor(Colour(i)); },
        [raw](int i) {
            EXTLOGPEN pen{};
            GetObjectA(GetCurrentObject(raw, OBJ_PEN), sizeof(pen), &pen);
            // ExtCreatePen takes the colour from a brush, so the new colour goes in there, while
            // elpPenStyle brings back the type, dash, cap and join bits together.
            const LOGBRUSH brush{BS_SOLID, Colour(i), 0};
            DeleteObject(
                SelectObject(raw, ExtCreatePen(pen.elpPenStyle, pen.elpWidth, &brush, 0, nullptr)));
        });
    SetPenStyle(PS_SOLID);
    // The last wide pen can be deleted only after another has taken its place in the DC.
    DeleteObject(SelectObject(raw, GetStockObject(BLACK_PEN)));
    Measure(
        "SetBrushColor / read-create-select-delete", 1.05, 5000,
        [](int i) { SetBrushColor(Colour(i)); },
        [raw](int i) {
            LOGBRUSH brush{};
            GetObjectA(GetCurrentObject(raw, OBJ_BRUSH), sizeof(brush), &brush);
            // Only the colour changes; style and hatch stay as read.
            brush.lbColor = Colour(i);
            // The background colour is set along with the brush and counts towards the raw time.
            // GDI uses it behind opaque text and in the gaps of hatched brushes.
            SetBkColor(raw, Colour(i));
            DeleteObject(SelectObject(raw, CreateBrushIndirect(&brush)));
        });
    Measure(
        "SelectFont+WriteText / CreateFontIndirectA+TextOutA", 1.05, 500,
        [](int i) {
            // Eight heights from 12 to 19 take turns, so each call changes the font. Text follows
            // each selection because GDI puts off part of a font's work until it is first used.
            SelectFont("Arial", 12 + i % 8, 400, false, false, false, 0);
            WriteText(10, 10, "Graph bench");
        },
        [raw](int i) {
            const LOGFONTA font = RawFont(12 + i % 8);
            DeleteObject(SelectObject(raw, CreateFontIndirectA(&font)));
            TextOutA(raw, 10, 10, "Graph bench", 11);
        });
}

// A 640 x 480 frame of colours with every byte in use, and the raw path's own
// conversion to DIB order: a byte swap and a shift per pixel.
std::vector<GraphColor> Frame() {
    // The cast keeps the low 32 bits, so the top byte is filled as well: pixel 1 is 0x9E3779B1. A
    // conversion therefore has to deal with that byte and cannot count on it being 0.
    std::vector<GraphColor> pixels(Width * Height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<GraphColor>(i * 2654435761u);
    return pixels;
}

// Exchanges the red and blue bytes and clears the top one: 0xAA332211 swaps to 0x112233AA and
// shifts to 0x00112233. On the low 24 bits the exchange is its own inverse, so the same loop
// serves drawing and reading.
void RawConvert(const std::uint32_t* from, std::uint32_t* to, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        to[i] = __builtin_bswap32(from[i]) >> 8;
}

BITMAPINFO TopDown32() {
    return DibInfo(Width, -Height);
}

void MeasurePixels() {
    const HDC raw = RawDC();
    const std::vector<GraphColor> frame = Frame();
    // Both buffers are allocated here and reused by the lambdas, so no allocation falls into the
    // timed raw calls.
    std::vector<std::uint32_t> staging(frame.size());
    std::vector<GraphColor> read(frame.size());
    // Not const, because GetDIBits takes a pointer it may write the header through.
    BITMAPINFO info = TopDown32();
    const std::size_t bytes = frame.size() * sizeof(GraphColor);
    Measure(
        "DrawPixels 640x480 / byte swap+SetDIBitsToDevice", 1.10, 20,
        [&](int) { DrawPixels(0, 0, Width, frame); },
        [&](int) {
            RawConvert(frame.data(), staging.data(), frame.size());
            SetDIBitsToDevice(raw, 0, 0, Width, Height, 0, 0, 0, Height, staging.data(), &info,
                              DIB_RGB_COLORS);
        });
    // Target 0 keeps this row out of the count of misses: DrawPixels has to convert the pixels
    // too, and a plain copy shows how near it comes to the bare cost of moving them.
    Measure(
        "DrawPixels 640x480 / memcpy of the same bytes (the floor)", 0, 20,
        [&](int) { DrawPixels(0, 0, Width, frame); },
        [&](int) { std::memcpy(staging.data(), frame.data(), bytes); });
    Measure(
        "ReadPixels 640x480 / GetDIBits+byte swap", 1.10, 20,
        [&](int) { ReadPixels(0, 0, Width, read); },
        [&](int) {
            const auto bitmap = static_cast<HBITMAP>(GetCurrentObject(raw, OBJ_BITMAP));
            GetDIBits(raw, bitmap, 0, Height, staging.data(), &info, DIB_RGB_COLORS);
            RawConvert(staging.data(), read.data(), read.size());
        });
    // A narrow block is copied alone; GetDIBits, given the bitmap deselected
    // as it must be, can only give whole rows.
    std::vector<GraphColor> column(8 * Height);
    const HBITMAP placeholder = CreateBitmap(1, 1, 1, 1, nullptr);
    Measure(
        "ReadPixels 8x480 / deselect+GetDIBits of its rows+byte swap", 0, 200,
        [&](int) { ReadPixels(300, 0, 8, column); },
        [&](int) {
            // GetDIBits must not be given a bitmap that is selected into a DC. The placeholder
            // takes the section's place for the read, and the section goes back before the next
            // call draws or reads.
            const HGDIOBJ bitmap = SelectObject(raw, placeholder);
            GetDIBits(raw, static_cast<HBITMAP>(bitmap), 0, Height, staging.data(), &info,
                      DIB_RGB_COLORS);
            SelectObject(raw, bitmap);
            // Picks 8 pixels out of each full row, starting at x = 300: row 2 is read from staging
            // index 1580 and written to column index 16.
            for (int row = 0; row < Height; ++row)
                RawConvert(staging.data() + row * Width + 300, column.data() + row * 8, 8);
        });
    // By now the section is back in the DC, so the placeholder is no longer selected and can be
    // deleted.
    DeleteObject(placeholder);
    Measure(
        "ClearGraph / CreateSolidBrush+FillRect+DeleteObject", 1.10, 100,
        [](int i) { ClearGraph(Colour(i)); },
        [raw](int i) {
            // Creating and deleting the brush is timed with the fill, since ClearGraph is given a
            // colour and not a brush.
            const HBRUSH brush = CreateSolidBrush(Colour(i));
            const RECT all{0, 0, Width, Height};
            FillRect(raw, &all, brush);
            DeleteObject(brush);
        });
}

// A picture of width x height with smooth colours, a little noise and
// transparency t where transparent, else opaque.
GraphPicture PhotoLike(int width, int height, bool transparent) {
    GraphPicture picture;
    picture.Width = width;
    picture.Height = height;
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A generator with a fixed seed that wraps at 32 bits, so each run measures the same
            // picture.
            noise = noise * 1664525u + 1013904223u;
            const auto channel = [&](double phase) {
                // The wave lies between 27.5 and 227.5, and the top three bits of noise add 0 to
                // 7. The sum stays below 235, so the clamp only guards the cast should these
                // numbers change.
                const double wave = 127.5 + 100 * std::sin(x / 37.0 + phase) * std::cos(y / 23.0);
                return static_cast<GraphColor>(
                    std::clamp(wave + static_cast<double>(noise >> 29), 0.0, 255.0));
            };
            // Transparency rises from left to right and shifts by one per row, wrapping at 256. At
            // width 640, x = 320 and y = 10 give 127 + 10 = 137, and x = 639 in the same row gives
            // 264, which wraps to 8. The picture so mixes opaque, partly and fully transparent
            // pixels.
            const GraphColor t =
                transparent ? static_cast<GraphColor>((x * 255 / width + y) & 0xFF) : 0;
            // The phases 0, 2 and 4 shift the waves of the three channels against each other, so
            // the picture is coloured and not grey. A t of 0 in the top byte means opaque.
            picture.Pixels.push_back(channel(0) | channel(2) << 8 | channel(4) << 16 | t << 24);
        }
    }
    return picture;
}

// The raw side of the drawing rows is the library's own pixel block calls, so these ratios show
// what pictures cost on top of them; the loading rows compare with a plain read and decode.
void MeasurePictures() {
    const GraphPicture opaque = PhotoLike(Width, Height, false);
    const GraphPicture frame = PhotoLike(Width, Height, true);
    const GraphPicture sprite = PhotoLike(64, 64, true);
    std::vector<GraphColor> under(frame.Pixels.size());
    Measure(
        "DrawPicture opaque 640x480 / DrawPixels of the same pixels", 1.10, 20,
        [&](int) { DrawPicture(0, 0, opaque); },
        [&](int) { DrawPixels(0, 0, Width, opaque.Pixels); });
    // With i below 200 the sprite's far corner stays within (263, 263), so it is never clipped and
    // each call handles all 4096 pixels.
    Measure(
        "DrawPicture 64x64 with transparency / ReadPixels+DrawPixels", 1.5, 200,
        [&](int i) { DrawPicture(i % 500, i % 400, sprite); },
        [&](int i) {
            // Reads the block and writes it straight back, the least a blend with the canvas has
            // to move. The target of 1.5 leaves room for the blending itself.
            ReadPixels(i % 500, i % 400, 64, {under.data(), 64 * 64});
            DrawPixels(i % 500, i % 400, 64, {under.data(), 64 * 64});
        });
    Measure(
        "DrawPicture 640x480 with transparency / ReadPixels+DrawPixels", 1.5, 20,
        [&](int) { DrawPicture(0, 0, frame); },
        [&](int) {
            ReadPixels(0, 0, Width, under);
            DrawPixels(0, 0, Width, under);
        });

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its result with a backslash, so the name follows directly. The process id
    // keeps two runs at the same time from sharing a file.
    const std::string path =
        std::string(temp) + "graph-bench-" + std::to_string(GetCurrentProcessId()) + ".png";
    // Returning here drops the JPEG row too; the rows already measured stay in the table.
    if (!SavePicture(path, frame)) {
        std::fprintf(stderr, "graph_bench: cannot write %s\n", path.c_str());
        return;
    }
    // Kept outside the lambdas, so after the warm-up the file fits into memory already held.
    // DecodeJpegRaw reuses it below.
    std::vector<unsigned char> bytes;
    Measure(
        "LoadPicture 640x480 RGBA PNG / ReadFile+stbi_load_from_memory", 1.10, 5,
        [&](int) { LoadPicture(path); },
        [&](int) {
            const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
            bytes.resize(GetFileSize(file, nullptr));
            DWORD read = 0;
            ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
            CloseHandle(file);
            int width = 0, height = 0, channels = 0;
            stbi_image_free(stbi_load_from_memory(bytes.data(), static_cast<int>(read), &width,
                                                  &height, &channels, 4));
        });
    DeleteFileA(path.c_str());

    // Cuts off "png" and keeps the dot.
    const std::string jpeg = path.substr(0, path.size() - 3) + "jpg";
    if (!graphbench::WriteJpeg(jpeg, opaque)) {
        std::fprintf(stderr, "graph_bench: cannot write %s\n", jpeg.c_str());
        return;
    }
    Measure(
        "LoadPicture 640x480 JPEG / ReadFile+CoInitializeEx+factory+decode to BGRA+CoUninitialize",
        1.10, 5, [&](int) { LoadPicture(jpeg); },
        [&](int) { graphbench::DecodeJpegRaw(jpeg, bytes); });
    DeleteFileA(jpeg.c_str());
}

// A whole frame pixel by pixel costs a tenth of a second: a few runs each.
void PrintBlockAgainstPixelLoop() {
    const std::vector<GraphColor> frame = Frame();
    std::vector<double> blocks, singles;
    for (int run = 0; run < 5; ++run) {
        double start = Now();
        // Walks the frame row by row: i = 641 is pixel (1, 1). That is 307200 calls against the
        // one block call timed after it.
        for (int i = 0; i < Width * Height; ++i)
            DrawPixel(i % Width, i / Width, frame[static_cast<std::size_t>(i)]);
        singles.push_back(Now() - start);
        start = Now();
        DrawPixels(0, 0, Width, frame);
        blocks.push_back(Now() - start);
    }
    std::printf("\nDrawPixels of 640x480: %.3f ms; the DrawPixel loop over it: %.1f ms, %.0f times "
                "slower (%u-bit)\n",
                Median(blocks) * 1e3, Median(singles) * 1e3, Median(singles) / Median(blocks),
                static_cast<unsigned>(sizeof(void*) * 8));
}

// WaitFrame(60) for 300 frames: the total, which should be 5.00 s, and how
// long after its tick each sleep returned. A wake so late that the next call
// misses its tick restarts the schedule, which the total then shows. The
// fallback's short sleeps are timed through the same schedule and sleep.
void PrintFramePacing() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const auto count = [] {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    };
    // The schedule is taken by reference, since wait changes it and the loop has to see the state
    // after each wake.
    const auto run = [&](const char* name, const FrameSchedule& schedule, auto wait) {
        std::vector<double> late;
        int restarts = 0;
        // The first wait starts the schedule and is left out of the total, so 300 whole periods
        // are timed.
        wait();
        const double start = Now();
        for (int frame = 1; frame <= 300; ++frame) {
            wait();
            const std::int64_t now = count();
            // Tick 0 is the start of a schedule. Finding it after a wait means the schedule began
            // again, and with no tick to be late for, the frame is counted as a restart and adds
            // no lateness.
            if (schedule.Tick == 0) {
                ++restarts;
                continue;
            }
            // Multiplies before dividing, from the start of the schedule, so rounding does not add
            // up: at 10 MHz and rate 60, tick 3 is 500000 counts after Start, where three rounded
            // periods would make 499998.
            const std::int64_t tick =
                schedule.Start + schedule.Tick * frequency.QuadPart / schedule.Rate;
            late.push_back(static_cast<double>(now - tick) /
                           static_cast<double>(frequency.QuadPart));
        }
        const double total = Now() - start;
        std::printf("%s: 300 frames in %.4f s; after its tick: median %.3f ms, latest %.3f ms; "
                    "%d restarts\n",
                    name, total, Median(late) * 1e3,
                    *std::max_element(late.begin(), late.end()) * 1e3, restarts);
    };
    run("WaitFrame(60)", FrameState.Schedule, [] { WaitFrame(60); });
    FrameSchedule schedule{};
    run("short sleeps (no high-resolution timer)", schedule, [&] {
        // Stored before the sleep, so that run, which holds a reference to this schedule, checks
        // the tick just waited for. A step without WakeAt returns at once.
        const FrameStep step = NextFrame(schedule, count(), 60, frequency.QuadPart);
        schedule = step.Next;
        if (step.WakeAt)
            SleepUntilCount(*step.WakeAt, nullptr);
    });
}

// A window like the library's, served by a thread of its own that paints a
// memory buffer on WM_PAINT: what a program without the library would run.
struct BareWindow {
    HWND window = nullptr;
    HDC buffer = nullptr;
    HANDLE ready = nullptr;
};
// Shared by two threads. MeasureRefresh creates ready before it starts BareThread, which fills in
// window and buffer and then sets the event; the waiting side reads them after that.
BareWindow bare;

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint marks the window as painted. Without it Windows would go on sending WM_PAINT.
        BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        BitBlt(paint.hdc, 0, 0, client.right, client.bottom, bare.buffer, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        return 0;
    }
    // Nothing is erased, because the blit covers the whole client area and a fill before it would
    // be wasted work.
    case WM_ERASEBKGND:
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The window is created here and not by the caller, because a window's messages go to the thread
// that created it, and that thread has to run the loop.
DWORD WINAPI BareThread(LPVOID) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = BareProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "GraphBenchBare";
    RegisterClassExA(&windowClass);
    // Beside the library's centred window, so neither covers the other.
    bare.window = CreateWindowExA(WS_EX_APPWINDOW, "GraphBenchBare", "Bare", WS_POPUP, 0, 0, Width,
                                  Height, nullptr, nullptr, windowClass.hInstance, nullptr);
    bare.buffer = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = DibInfo(Width, -Height);
    void* bits = nullptr;
    SelectObject(bare.buffer,
                 CreateDIBSection(bare.buffer, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Comes after the buffer is ready, since showing the window brings paints that copy from it.
    // It is shown without taking the focus.
    ShowWindow(bare.window, SW_SHOWNOACTIVATE);
    SetEvent(bare.ready);
    MSG message;
    // GetMessageA returns 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

void MeasureRefresh() {
    bare.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CreateThread(nullptr, 0, BareThread, nullptr, 0, nullptr);
    WaitForSingleObject(bare.ready, 10000);
    // UpdateWindow paints only a window that is visible, so the library's has to be shown before
    // the rows below.
    ShowGraph();
    MeasureInTurns(
        "Refresh+UpdateWindow / InvalidateRect+UpdateWindow", 1.10, 200,
        [](int) {
            Refresh();
            UpdateWindow(GraphState.WindowHandle);
        },
        [](int) {
            InvalidateRect(bare.window, nullptr, FALSE);
            // UpdateWindow sends WM_PAINT to the window's thread and returns once BareProc has
            // handled it, so the time covers the whole paint and the switch between threads.
            UpdateWindow(bare.window);
        });
    MeasureInTurns(
        "RefreshNow / InvalidateRect+UpdateWindow", 1.10, 200, [](int) { RefreshNow(); },
        [](int) {
            InvalidateRect(bare.window, nullptr, FALSE);
            UpdateWindow(bare.window);
        });
    // A thread cannot destroy another thread's window, so the request is posted; DefWindowProcA
    // answers WM_CLOSE by destroying it.
    PostMessageA(bare.window, WM_CLOSE, 0, 0);
}

// Seconds from CreateProcess until the child has exited.
double RunChild(const std::string& path) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // The quotes keep a path with spaces in one piece. The string is not const because
    // CreateProcessA wants a command line it may write to.
    std::string line = "\"" + path + "\"";
    const double start = Now();
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return NAN;
    // Gives up after 30 seconds, so a child that hangs shows as a time of about 30 s and does not
    // stop the benchmark.
    WaitForSingleObject(process.hProcess, 30000);
    const double elapsed = Now() - start;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return elapsed;
}

void MeasureStartup(int runs) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, length);
    // Keeps the path up to and including its last separator. With none, npos + 1 is 0, the string
    // becomes empty and the names below are relative.
    directory.erase(directory.find_last_of("\\/") + 1);
    const std::string library = directory + "graph_bench_start_library.exe";
    const std::string raw = directory + "graph_bench_start_bare.exe";
    // One untimed run of each, so that reading the executables from disk does not fall on the
    // first timed run.
    RunChild(library);
    RunChild(raw);
    std::vector<double> libraryTimes, rawTimes;
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            libraryTimes.push_back(RunChild(library));
            rawTimes.push_back(RunChild(raw));
        } else {
            rawTimes.push_back(RunChild(raw));
            libraryTimes.push_back(RunChild(library));
        }
    }
    rows.push_back({"start-up / bare window thread (process start to exit)", Median(libraryTimes),
                    Median(rawTimes), 1.20});
}

// What one uncontended lock round trip costs here, an SRWLOCK beside a lock built
// on one interlocked operation each way, as the buffer lock is: the SRWLOCK alone
// would be a tenth of a SetPixel.
void PrintLockCosts() {
    constexpr int reps = 1000000;
    std::vector<double> srw, interlocked;
    SRWLOCK lock = SRWLOCK_INIT;
    volatile LONG flag = 0;
    for (int b = 0; b < Batches; ++b) {
        double start = Now();
        for (int i = 0; i < reps; ++i) {
            AcquireSRWLockExclusive(&lock);
            ReleaseSRWLockExclusive(&lock);
        }
        srw.push_back((Now() - start) / reps);
        start = Now();
        for (int i = 0; i < reps; ++i) {
            // No other thread uses the flag, so the exchange from 0 to 1 succeeds at the first try
            // and the loop body is not entered.
            while (InterlockedCompareExchange(&flag, 1, 0) != 0) {
            }
            InterlockedExchange(&flag, 0);
        }
        interlocked.push_back((Now() - start) / reps);
    }
    std::printf("\nuncontended lock round trip: SRWLOCK %.1f ns, interlocked exchange %.1f ns\n",
                Median(srw) * 1e9, Median(interlocked) * 1e9);
}

void PrintTable() {
    std::printf("| operation (library / raw) | library | raw | ratio | target |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    int missed = 0;
    for (const Row& row : rows) {
        // Rows timed by MeasureStartup hold NAN where a child could not be started; a NaN ratio
        // fails the comparison below and counts as missed.
        const double ratio = row.library / row.raw;
        // A row without a target is there for comparison only.
        const bool met = row.target <= 0 || ratio <= row.target;
        missed += met ? 0 : 1;
        // The library's time picks the unit for both columns, so they can be compared directly:
        // 1.2 ms against 0.9 ms, not 900000 ns.
        const bool seconds = row.library > 1e-3;
        const double scale = seconds ? 1e3 : 1e9;
        const char* unit = seconds ? "ms" : "ns";
        char target[32];
        if (row.target <= 0)
            std::snprintf(target, sizeof target, "-");
        else
            std::snprintf(target, sizeof target, "%s %.2f", met ? "<=" : "MISSED", row.target);
        std::printf("| %s | %.1f %s | %.1f %s | %.3f | %s |\n", row.name.c_str(),
                    row.library * scale, unit, row.raw * scale, unit, ratio, target);
    }
    std::printf("\n%d targets missed\n", missed);
}

} // namespace

int main(int argc, char** argv) {
    if (!GraphState.WindowHandle) {
        std::fprintf(stderr, "graph_bench: the library has no window\n");
        return 1;
    }
    // atoi gives 0 for text that is no number, which max raises to one run.
    const int startupRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    MeasureDrawing();
    MeasureShapesAndText();
    MeasureAttributes();
    MeasurePixels();
    MeasurePictures();
    MeasureRefresh();
    MeasureStartup(startupRuns);
    // The measuring calls above add the rows; the printing calls below report their own figures
    // and add none. Missed targets show in the table and do not change the exit code.
    PrintTable();
    PrintLockCosts();
    PrintBlockAgainstPixelLoop();
    PrintFramePacing();
    std::fflush(stdout);
    return 0;
}
