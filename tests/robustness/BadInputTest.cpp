// Bad input for every operation: extreme and meaningless arguments must
// neither crash nor hang, and must draw what the platform draws for the same
// arguments on a reference device context, or nothing where the library says
// so (angles that are not finite or too large, boxes that overflow). A normal
// drawing after each case must still come out the same on both.
#include "ArgumentCases.h"
#include "TestSupport.h"
#include "Mouse.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Min has no positive counterpart in 32 bits, so -Min overflows, while -Max fits. That is why a
// reference below may spell out a box from -Max to Max but has no such box for Min.
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
// The float nearest to a quarter turn lies just above it, so its cosine is a tiny negative number.
// Multiplied by a radius such as 100 it still rounds to 0, which puts the end point exactly above
// the centre.
constexpr float HalfPi = 1.57079637f;

// Angles run counter-clockwise while device y grows downwards, hence the minus for y. With centre
// (320, 240), radii 100 and 80, angle 0 gives (420, 240) and HalfPi gives (320, 160). The sum is
// formed in floating point, where a radius of Max cannot overflow, but the rounded result must fit
// a LONG.
POINT ArcPoint(int x, int y, int rx, int ry, float angle) {
    const long double wide = angle;
    return POINT{static_cast<LONG>(nearbyintl(x + static_cast<long double>(rx) * cosl(wide))),
                 static_cast<LONG>(nearbyintl(y - static_cast<long double>(ry) * sinl(wide)))};
}

using ArcCall = BOOL(WINAPI*)(HDC, int, int, int, int, int, int, int, int);
// Takes any platform call with the signature of Arc, so the same end point arithmetic serves Pie
// too. The box corners are plain int sums: x and y plus or minus the radii must stay in range, as
// they do for centre 0 and radius Max, which gives -Max to Max.
void ReferenceArc(ArcCall call, HDC dc, int x, int y, int rx, int ry, float start, float end) {
    const POINT s = ArcPoint(x, y, rx, ry, start);
    const POINT e = ArcPoint(x, y, rx, ry, end);
    call(dc, x - rx, y - ry, x + rx, y + ry, s.x, s.y, e.x, e.y);
}

// The platform's read-change-create-select-delete, as each attribute change makes it.
void ReferencePen(HDC dc, const std::function<void(LOGPEN&)>& change) {
    // The change starts from the pen now selected, so each field that the callback leaves alone
    // keeps its value from earlier calls.
    LOGPEN pen{};
    GetObjectA(GetCurrentObject(dc, OBJ_PEN), sizeof(pen), &pen);
    change(pen);
    // SelectObject hands back the previous pen, which may be deleted only once it is no longer
    // selected; the nesting gives that order. If the platform refuses the changed pen, the old one
    // stays selected and nothing is deleted.
    if (const HPEN fresh = CreatePenIndirect(&pen))
        DeleteObject(SelectObject(dc, fresh));
}

// Same pattern as ReferencePen: style and hatch carry over from the selected brush when the
// callback sets only the colour, and a refused brush leaves the old one in place.
void ReferenceBrush(HDC dc, const std::function<void(LOGBRUSH&)>& change) {
    LOGBRUSH brush{};
    GetObjectA(GetCurrentObject(dc, OBJ_BRUSH), sizeof(brush), &brush);
    change(brush);
    if (const HBRUSH fresh = CreateBrushIndirect(&brush))
        DeleteObject(SelectObject(dc, fresh));
}

LOGFONTA Font(const char* face, LONG height, LONG weight) {
    // Zeroing the whole structure matters twice: italic, underline and the other unset fields are
    // off, and the last byte of the face name is already a terminator.
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = PROOF_QUALITY;
    // Copies at most 31 characters, so the 32nd byte stays zero and a longer name is cut, not left
    // unterminated.
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// If no font can be made from the description, the previous font stays selected, so the text drawn
// afterwards still has a defined look to compare with.
void ReferenceFont(HDC dc, const LOGFONTA& font) {
    if (const HFONT fresh = CreateFontIndirectA(&font))
        DeleteObject(SelectObject(dc, fresh));
}

// 1,048,576 characters. The cases refer to this one string instead of holding copies, so it must
// live as long as the tests run.
const std::string MiB(1 << 20, 'x');

// One case is a pair of actions, library for the code under test and reference for a plain device
// context, which must end in equal pixels. The library action may hold expectations of its own,
// for results that are returned and not drawn.
struct BadInput {
    std::string name;
    std::function<void()> library;
    // What the platform draws for the same arguments; empty: nothing at all.
    std::function<void(HDC)> reference;
    // The face name the selected font must then have, when the case selects one.
    const char* face = nullptr;
};

// GoogleTest finds this by the type's namespace and prints the name in its messages; without it a
// failing case would be shown as raw bytes.
void PrintTo(const BadInput& c, std::ostream* out) {
    *out << c.name;
}

// The empty third member becomes an empty std::function, which the test body sees as false and
// skips. The reference then stays blank, so any pixel the action draws is a mismatch. Cases that
// only check return values use this too, and so also prove that they leave the picture alone.
template <class Draw> BadInput DrawsNothing(std::string name, Draw draw) {
    return {std::move(name), draw, {}};
}

// One comparison can cover all three calls because none may draw. The case is captured by copy, so
// the action does not depend on the reference passed in.
BadInput ArcChordAndPie(const graphtest::UnusableArc& c) {
    return DrawsNothing(std::string("ArcChordAndPie") + c.name, [c] {
        DrawArc(c.x, c.y, c.radiusX, c.radiusY, c.start, c.end);
        DrawChord(c.x, c.y, c.radiusX, c.radiusY, c.start, c.end);
        DrawPie(c.x, c.y, c.radiusX, c.radiusY, c.start, c.end);
    });
}

// The library gets the name as given, the platform the name it should come to. Size 20 and weight
// 400 must be equal on both sides, or the text drawn after the case would differ for a reason that
// has nothing to do with the name.
BadInput FaceName(const graphtest::FaceNameCase& c) {
    return {std::string("FaceName") + c.name,
            [c] { SelectFont(c.given, 20, 400, false, false, false, 0); },
            [c](HDC dc) { ReferenceFont(dc, Font(c.face, 20, 400)); }, c.face};
}

BadInput Text(const graphtest::TextArgument& c) {
    // A view does not own its characters, and both actions capture only the view, so the text
    // behind the case must outlive the test run.
    const std::string_view text = c.text;
    if (text.empty())
        return DrawsNothing(std::string("Text") + c.name, [text] { WriteText(10, 10, text); });
    // The length is passed explicitly, so NUL characters inside the text count as characters and
    // do not end it.
    return {std::string("Text") + c.name, [text] { WriteText(10, 10, text); },
            [text](HDC dc) { TextOutA(dc, 10, 10, text.data(), static_cast<int>(text.size())); }};
}

// Selecting a font draws nothing, so the first comparison sees two blank pictures. The effect of
// the odd height or weight shows only in the text of DrawNormal, which uses the font left behind.
BadInput FontSize(const char* name, std::int32_t height, std::int32_t weight) {
    return {name, [=] { SelectFont("Arial", height, weight, false, false, false, 0); },
            [=](HDC dc) { ReferenceFont(dc, Font("Arial", height, weight)); }};
}

BadInput PenStyle(const char* name, std::int32_t style) {
    return {name, [style] { SetPenStyle(style); },
            [style](HDC dc) {
                // The style goes to the platform with its bits unchanged, -1 becoming 0xFFFFFFFF,
                // and the width is set to 1 with it. Whether the platform then makes a pen or
                // refuses it, the lines of DrawNormal show the outcome.
                ReferencePen(dc, [style](LOGPEN& pen) {
                    pen.lopnStyle = static_cast<UINT>(style);
                    pen.lopnWidth.x = 1;
                });
            }};
}

// The widest pen, solid and dashed, asked for with a width beyond it: each
// shape must come back soon, 2 s being a hang guard and no speed limit, and
// draw the platform's stroke of the widest pen, 16384 pixels.
enum class Shape { Line, Circle, Polygon };

// Must trace the same shapes as the library calls in WidestPen. The circle of radius 100 around
// (320, 240) is the box from (220, 140) to (420, 340), and the polygon has the same three corners.
void DrawShape(Shape shape, HDC dc) {
    const POINT corners[] = {{10, 10}, {600, 50}, {300, 400}};
    switch (shape) {
    case Shape::Line:
        MoveToEx(dc, 10, 10, nullptr);
        LineTo(dc, 600, 400);
        // LineTo leaves the current position at its end point; this returns it to the origin, so
        // the reference carries no position over from one case step to the next.
        MoveToEx(dc, 0, 0, nullptr);
        break;
    case Shape::Circle:
        Ellipse(dc, 220, 140, 420, 340);
        break;
    case Shape::Polygon:
        Polygon(dc, corners, 3);
        break;
    }
}

BadInput WidestPen(std::string name, Shape shape, std::int32_t style) {
    return {std::move(name),
            [=] {
                SetPenStyle(style);
                SetPenWidth(Max);
                // The clock starts after the pen is set, so only the drawing call is timed. Ticks
                // are milliseconds.
                const ULONGLONG start = GetTickCount64();
                switch (shape) {
                case Shape::Line:
                    DrawLine(10, 10, 600, 400);
                    break;
                case Shape::Circle:
                    DrawCircle(320, 240, 100);
                    break;
                case Shape::Polygon:
                    DrawPolygon({{10, 10}, {600, 50}, {300, 400}});
                    break;
                }
                EXPECT_LT(GetTickCount64() - start, 2000u) << "the wide pen did not finish";
            },
            [=](HDC dc) {
                // A geometric pen takes its colour from a brush description and keeps a dash
                // pattern at any width, whereas CreatePenIndirect turns a dashed pen wider than
                // one pixel into a solid one. That is why this reference does not go through
                // ReferencePen.
                const LOGBRUSH black{BS_SOLID, 0, 0};
                DeleteObject(
                    SelectObject(dc, ExtCreatePen(PS_GEOMETRIC | static_cast<DWORD>(style) |
                                                      PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                                  16384, &black, 0, nullptr)));
                // The pen must be selected first, since each shape is stroked with whatever pen
                // the device context holds at that moment.
                DrawShape(shape, dc);
            }};
}

// Minus zero must count as zero: around (320, 240) with radii 100 and 80 it names the point (420,
// 240), and HalfPi names (320, 160). The arc from the first to the second is a quarter turn, the
// chord the other way round three quarters. Most references hand the raw arguments to the
// platform, so whatever it draws or refuses is what is expected.
const BadInput ownCases[] = {
    {"ArcStartMinusZero", [] { DrawArc(320, 240, 100, 80, -0.0f, HalfPi); },
     [](HDC dc) { Arc(dc, 220, 160, 420, 320, 420, 240, 320, 160); }},
    {"ChordEndMinusZero", [] { DrawChord(320, 240, 100, 80, HalfPi, -0.0f); },
     [](HDC dc) { Chord(dc, 220, 160, 420, 320, 320, 160, 420, 240); }},
    {"ArcRadiiAtMaximum", [] { DrawArc(0, 0, Max, Max, 0, 3.0f); },
     [](HDC dc) { ReferenceArc(Arc, dc, 0, 0, Max, Max, 0, 3.0f); }},

    {"PixelAtMinimum", [] { DrawPixel(Min, Min, 0x0000FF); },
     [](HDC dc) { SetPixel(dc, Min, Min, 0x0000FF); }},
    {"PixelAtMaximum", [] { DrawPixel(Max, Max, 0x0000FF); },
     [](HDC dc) { SetPixel(dc, Max, Max, 0x0000FF); }},
    {"PixelColourHighByte", [] { DrawPixel(10, 10, 0xFF00FF00); },
     [](HDC dc) { SetPixel(dc, 10, 10, 0xFF00FF00); }},
    {"PixelPaletteIndexColour", [] { DrawPixel(11, 10, 0x01000003); },
     [](HDC dc) { SetPixel(dc, 11, 10, 0x01000003); }},
    {"LineAcrossTheWholeRange", [] { DrawLine(Min, Min, Max, Max); },
     [](HDC dc) {
         // From Min to Max is a distance of 2^32 - 1, which does not fit 32 bits, so a length
         // computed as a plain difference would overflow. The platform gets the end points
         // untouched.
         MoveToEx(dc, Min, Min, nullptr);
         LineTo(dc, Max, Max);
         MoveToEx(dc, 0, 0, nullptr);
     }},
    {"LineFromMaximum", [] { DrawLine(Max, 240, 0, 240); },
     [](HDC dc) {
         MoveToEx(dc, Max, 240, nullptr);
         LineTo(dc, 0, 240);
         MoveToEx(dc, 0, 0, nullptr);
     }},
    {"CircleRadiusAtMaximum", [] { DrawCircle(0, 0, Max); },
     [](HDC dc) { Ellipse(dc, -Max, -Max, Max, Max); }},
    DrawsNothing("CircleRadiusAtMinimum", [] { DrawCircle(320, 240, Min); }),
    DrawsNothing("CircleCentreAtMinimum", [] { DrawCircle(Min, 240, 1); }),
    DrawsNothing("EllipseCentreAtMaximum", [] { DrawEllipse(320, Max, 10, 1); }),
    {"RectangleAcrossTheWholeRange", [] { DrawRectangle(Min, Min, Max, Max); },
     [](HDC dc) { Rectangle(dc, Min, Min, Max, Max); }},
    {"RoundRectCornersAtMaximum", [] { DrawRoundRect(10, 10, 300, 200, Max, Max); },
     [](HDC dc) { RoundRect(dc, 10, 10, 300, 200, Max, Max); }},
    {"RoundRectCornersAtMinimum", [] { DrawRoundRect(10, 10, 300, 200, Min, Min); },
     [](HDC dc) { RoundRect(dc, 10, 10, 300, 200, Min, Min); }},
    {"RoundRectAcrossTheWholeRange", [] { DrawRoundRect(Min, Min, Max, Max, 40, 40); },
     [](HDC dc) { RoundRect(dc, Min, Min, Max, Max, 40, 40); }},

    PenStyle("PenStyleMinusOne", -1),
    PenStyle("PenStyleSeven", 7),
    PenStyle("PenStyle99", 99),
    {"PenColourHighByte", [] { SetPenColor(0xFF0000FF); },
     [](HDC dc) { ReferencePen(dc, [](LOGPEN& pen) { pen.lopnColor = 0xFF0000FF; }); }},
    {"BrushColourHighByte",
     [] {
         // The rectangle belongs to the case itself, so the fill colour is compared at once and
         // not only through DrawNormal.
         SetBrushColor(0x0100FF00);
         DrawRectangle(20, 20, 120, 120);
     },
     [](HDC dc) {
         ReferenceBrush(dc, [](LOGBRUSH& brush) { brush.lbColor = 0x0100FF00; });
         // The background colour has to follow the brush colour here. It shows behind text drawn
         // in opaque mode, so leaving this out could pass the first comparison and fail at the
         // text of DrawNormal.
         SetBkColor(dc, 0x0100FF00);
         Rectangle(dc, 20, 20, 120, 120);
     }},
    {"FontColourHighByte", [] { SetFontColor(0xFFFF0000); },
     [](HDC dc) { SetTextColor(dc, 0xFFFF0000); }},

    {"TextOfOneMebibyte", [] { WriteText(0, 0, MiB); },
     [](HDC dc) { TextOutA(dc, 0, 0, MiB.data(), static_cast<int>(MiB.size())); }},
    {"TextAtMinimum", [] { WriteText(Min, Min, "far away"); },
     [](HDC dc) { TextOutA(dc, Min, Min, "far away", 8); }},

    FontSize("FontHeightZero", 0, 400),
    FontSize("FontHeightNegative", -30, 400),
    FontSize("FontHeightAtMinimum", Min, 400),
    FontSize("FontWeightMinusOne", 20, -1),
    FontSize("FontWeight10000", 20, 10000),

    WidestPen("PenWidthAtMaximumSolidLine", Shape::Line, PS_SOLID),
    WidestPen("PenWidthAtMaximumDashedLine", Shape::Line, PS_DASH),
    WidestPen("PenWidthAtMaximumSolidCircle", Shape::Circle, PS_SOLID),
    WidestPen("PenWidthAtMaximumDashedCircle", Shape::Circle, PS_DASH),
    WidestPen("PenWidthAtMaximumSolidPolygon", Shape::Polygon, PS_SOLID),
    WidestPen("PenWidthAtMaximumDashedPolygon", Shape::Polygon, PS_DASH),
};

// The cases above, and those whose arguments the drawing and text suites check
// from the side of the computations.
std::vector<BadInput> AllCases() {
    // All sources end up in one test instance, where names must be unique. The prefixes separate
    // the shared tables from each other, but some own cases also start with "Text": a shared text
    // case named "AtMinimum" would collide with TextAtMinimum.
    std::vector<BadInput> all(std::begin(ownCases), std::end(ownCases));
    for (const graphtest::UnusableArc& c : graphtest::UnusableArcs)
        all.push_back(ArcChordAndPie(c));
    for (const graphtest::TextArgument& c : graphtest::TextArguments)
        all.push_back(Text(c));
    for (const graphtest::FaceNameCase& c : graphtest::FaceNames)
        all.push_back(FaceName(c));
    return all;
}

// Ordinary drawing with whatever attributes the case left behind.
void DrawNormal() {
    // Must stay in step with DrawNormalReference, shape for shape. The mix of rectangle, line,
    // circle, arc and text makes a pen, brush, font or colour left wrong by the case show up
    // somewhere.
    DrawRectangle(50, 300, 150, 400);
    DrawLine(0, 200, 639, 210);
    DrawCircle(500, 350, 40);
    DrawArc(400, 100, 50, 40, 0, 2.0f);
    WriteText(200, 420, "still drawing");
}

void DrawNormalReference(HDC dc) {
    Rectangle(dc, 50, 300, 150, 400);
    MoveToEx(dc, 0, 200, nullptr);
    LineTo(dc, 639, 210);
    MoveToEx(dc, 0, 0, nullptr);
    // The circle at (500, 350) with radius 40, written as its box: 460 to 540 across and 310 to
    // 390 down.
    Ellipse(dc, 460, 310, 540, 390);
    // The arc starts at (450, 100) for angle 0. For 2 radians the end is 400 - 20.8 and 100 -
    // 36.4, rounded to (379, 64).
    ReferenceArc(Arc, dc, 400, 100, 50, 40, 0, 2.0f);
    TextOutA(dc, 200, 420, "still drawing", 13);
}

// One fixture for all tables of drawing cases. Each is instantiated with its own prefix, so a new
// table needs no new test body and gets both comparisons.
class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, DrawLikeThePlatformAndLeaveTheLibraryWorking) {
    const BadInput& c = GetParam();
    graphtest::FreshBuffer();
    graphtest::ReferenceDC reference;
    // The library acts first on a fresh buffer, then the reference repeats the case on its own
    // context. Both keep their attributes until the end of the test, because the second comparison
    // depends on what the case left selected.
    c.library();
    if (c.reference)
        c.reference(reference.dc());
    // An expectation and not an assertion, so the normal drawing below is still tried when the
    // case itself differs.
    EXPECT_TRUE(graphtest::BufferMatches(reference.dc()));
    if (c.face) {
        LOGFONTA selected{};
        {
            // The buffer context is shared, so it is read under the guard. The inner block gives
            // the guard up before the drawing calls further down.
            BufferGuard guard;
            GetObjectA(GetCurrentObject(GraphState.BufferDC, OBJ_FONT), sizeof(selected),
                       &selected);
        }
        // GetObjectA returns the description the font was made from, not the font the platform
        // picked for it. So the name can be checked even when no such face is installed.
        EXPECT_STREQ(selected.lfFaceName, c.face);
    }

    // No attribute is reset in between: this is where cases that only select a pen, font or colour
    // are really judged.
    DrawNormal();
    DrawNormalReference(reference.dc());
    EXPECT_TRUE(graphtest::BufferMatches(reference.dc())) << "after the bad input";
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within this instance.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputs, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace

// Polygons, pies, area fill, UTF-8 text, text measurement and file names.
namespace {

// 134,217,728, the largest distance from zero at which a polygon or polyline corner is still
// drawn. The cases pin both sides of the limit: plus and minus 2^27 are drawn, one step beyond
// draws nothing.
constexpr std::int32_t TwoTo27 = 1 << 27;

// Converts point by point, so nothing depends on GraphPoint and POINT having the same layout.
std::vector<POINT> AsPoints(const std::vector<GraphPoint>& points) {
    std::vector<POINT> converted;
    for (const GraphPoint& p : points)
        converted.push_back(POINT{p.X, p.Y});
    return converted;
}

BadInput PolyDrawn(const char* name, bool polygon, std::vector<GraphPoint> points) {
    return {name,
            [=] {
                if (polygon)
                    DrawPolygon(points);
                else
                    DrawPolyline(points);
            },
            [=](HDC dc) {
                // The converted copy must live until the call returns, since the platform gets
                // only a pointer and a count.
                const std::vector<POINT> converted = AsPoints(points);
                (polygon ? Polygon : Polyline)(dc, converted.data(),
                                               static_cast<int>(converted.size()));
            }};
}

// One corner out of range is enough to drop the whole shape: (10, 10), (Max, 200), (100, 300)
// draws nothing, not even the edge between its two ordinary corners.
BadInput PolyNothing(const char* name, bool polygon, std::vector<GraphPoint> points) {
    return DrawsNothing(name, [=] {
        if (polygon)
            DrawPolygon(points);
        else
            DrawPolyline(points);
    });
}

// Only changes the character type for calls that take char; the bytes are not copied, so the
// result is valid no longer than the text passed in.
std::string_view Bytes(std::u8string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// What the platform's own conversion makes of UTF-8 bytes.
std::wstring PlatformWide(std::u8string_view text) {
    const std::string_view bytes = Bytes(text);
    const int length = static_cast<int>(bytes.size());
    // One wide unit per byte is always enough: two bytes for é give one unit, and a four-byte
    // sequence gives two. The string is then cut to the number of units written, which is 0 for
    // empty text.
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    // With flags 0 the platform puts replacement characters for ill-formed bytes instead of
    // failing, which is what the ill-formed cases compare against.
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, wide.data(), length)));
    return wide;
}

BadInput Utf8Text(const char* name, std::u8string text) {
    return {name, [text] { WriteText(10, 10, text); },
            [text](HDC dc) {
                // The count passed on is in UTF-16 units, not in bytes, and includes NULs, so
                // three NUL characters are drawn as three.
                const std::wstring wide = PlatformWide(text);
                TextOutW(dc, 10, 10, wide.data(), static_cast<int>(wide.size()));
            }};
}

// Overlong, surrogate, beyond U+10FFFF, five- and six-byte forms, bytes that
// never occur, and a sequence cut off by the end of the text.
const std::u8string IllFormed = u8"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xF8\x88\x80\x80\x80 "
                                u8"\xFC\x84\x80\x80\x80\x80 \xFE\xFF end \xF0\x9F\x98";

std::u8string Utf8MiB() {
    std::u8string text;
    // At two bytes for each é the loop stops at exactly 1,048,576 bytes, which convert to half as
    // many wide characters.
    while (text.size() < (1u << 20))
        text += u8"é";
    return text;
}

SIZE BufferExtent(std::wstring_view text) {
    // Measures on the library's own buffer context, because the extent depends on the font
    // selected there. If the platform call fails, the zeroed size is returned.
    BufferGuard guard;
    SIZE size{};
    GetTextExtentPoint32W(GraphState.BufferDC, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

BadInput Measure(const char* name, std::u8string text) {
    return DrawsNothing(name, [text] {
        // The expected size is taken first and the guard is released inside BufferExtent, so
        // TextWidth and TextHeight run without it.
        const SIZE expected = BufferExtent(PlatformWide(text));
        EXPECT_EQ(TextWidth(text), expected.cx);
        EXPECT_EQ(TextHeight(text), expected.cy);
    });
}

// Refused names draw nothing, and leave no file behind under either name.
BadInput RefusedPath(const char* name, std::string path) {
    return DrawsNothing(name, [path] {
        EXPECT_FALSE(SaveGraph(path));
        EXPECT_FALSE(SaveGraph(std::u8string(path.begin(), path.end())));
        // Code that treats the path as a C string would stop at the NUL and create a file under
        // the shorter name, so that name is checked. Without a NUL, find returns npos and the
        // whole path is taken; an empty name has nothing to look up.
        const std::string before = path.substr(0, path.find('\0'));
        if (!before.empty()) {
            EXPECT_EQ(GetFileAttributesA(before.c_str()), INVALID_FILE_ATTRIBUTES);
        }
        // Looks in the current directory for names starting with a tilde, as a temporary file
        // would leave them. An unrelated file of that kind in the directory the tests run in makes
        // this fail as well.
        WIN32_FIND_DATAA found{};
        const HANDLE search = FindFirstFileA("~*", &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left behind: " << found.cFileName;
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
    });
}

// The process id keeps test runs side by side apart. Within one process the name for an extension
// is always the same, so each case must leave no file there for the next. GetTempPathA already
// ends its path with a backslash.
std::string TempPath(const char* extension) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "graph-bad-input-" + std::to_string(GetCurrentProcessId()) +
           extension;
}

// The lengths in the path cases are exact: 32 * 1024 - 4 letters plus ".png" make 32,768
// characters, and 18 is 13 for "bad-input.png", one NUL and 4 for ".bmp". Without the explicit
// count the string would end at the NUL and the case would test an ordinary name.
const BadInput shapeTextAndFileCases[] = {
    DrawsNothing("PolygonEmptySpan", [] { DrawPolygon(std::span<const GraphPoint>()); }),
    DrawsNothing("PolylineEmptyList", [] { DrawPolyline({}); }),
    PolyNothing("PolygonAtInt32Extremes", true, {{Min, Min}, {Max, Min}, {Max, Max}, {Min, Max}}),
    PolyNothing("PolylineAtInt32Extremes", false, {{Min, Min}, {Max, Max}, {Min, Max}}),
    PolyNothing("PolygonOnePointAtInt32Max", true, {{10, 10}, {Max, 200}, {100, 300}}),
    PolyDrawn("PolygonAtTwoTo27", true, {{-TwoTo27, -TwoTo27}, {TwoTo27, 0}, {0, TwoTo27}}),
    PolyDrawn("PolylineAtTwoTo27", false, {{-TwoTo27, 100}, {TwoTo27, 300}, {100, -TwoTo27}}),
    PolyDrawn("PolygonAtTwoTo27MinusOne", true,
              {{-(TwoTo27 - 1), 50}, {TwoTo27 - 1, 60}, {300, TwoTo27 - 1}}),
    PolyNothing("PolygonAtTwoTo27PlusOne", true, {{10, 10}, {TwoTo27 + 1, 100}, {100, 300}}),
    PolyNothing("PolylineAtMinusTwoTo27MinusOne", false,
                {{10, 10}, {100, -TwoTo27 - 1}, {300, 300}}),
    DrawsNothing("PieBoxOverflows", [] { DrawPie(Max, 240, 1, 1, 0, HalfPi); }),
    {"PieRadiiAtMaximum", [] { DrawPie(0, 0, Max, Max, 0, 3.0f); },
     [](HDC dc) { ReferenceArc(Pie, dc, 0, 0, Max, Max, 0, 3.0f); }},
    {"FillAreaAtMinimum", [] { FillArea(Min, Min, 0); },
     [](HDC dc) { FloodFill(dc, Min, Min, 0); }},
    {"FillAreaAtMaximum", [] { FillArea(Max, Max, 0); },
     [](HDC dc) { FloodFill(dc, Max, Max, 0); }},
    {"FillAreaBorderColourHighByte",
     [] {
         SetBrushColor(0x00FF00);
         FillArea(320, 240, 0xFF000000);
     },
     [](HDC dc) {
         ReferenceBrush(dc, [](LOGBRUSH& brush) { brush.lbColor = 0x00FF00; });
         SetBkColor(dc, 0x00FF00);
         // The border colour goes in with its high byte, unmasked, on both sides; only the brush
         // colour is an ordinary one, so a difference points to the border.
         FloodFill(dc, 320, 240, 0xFF000000);
     }},

    Utf8Text("Utf8IllFormed", IllFormed),
    Utf8Text("Utf8OfOneMebibyte", Utf8MiB()),
    Utf8Text("Utf8OnlyNuls", std::u8string(3, u8'\0')),
    DrawsNothing("Utf8Empty", [] { WriteText(10, 10, std::u8string_view()); }),
    Measure("MeasureIllFormedUtf8", IllFormed),
    Measure("MeasureUtf8OfOneMebibyte", Utf8MiB()),
    DrawsNothing("MeasureTextOfOneMebibyte",
                 [] {
                     SIZE expected{};
                     {
                         // The narrow-character counterpart of BufferExtent. The guard covers just
                         // the platform's measurement and is gone when the library measures.
                         BufferGuard guard;
                         GetTextExtentPoint32A(GraphState.BufferDC, MiB.data(),
                                               static_cast<int>(MiB.size()), &expected);
                     }
                     EXPECT_EQ(TextWidth(MiB), expected.cx);
                     EXPECT_EQ(TextHeight(MiB), expected.cy);
                 }),

    RefusedPath("SaveEmptyPath", ""),
    RefusedPath("SavePathOf32KiB", std::string(32 * 1024 - 4, 'p') + ".png"),
    RefusedPath("SavePathWithNulInside", std::string("bad-input.png\0.bmp", 18)),
    // Runs the encoder, too, under the undefined-behaviour checks.
    DrawsNothing("SavePngAndBmp",
                 [] {
                     for (const char* extension : {".png", ".bmp"}) {
                         const std::string path = TempPath(extension);
                         // Deleting must succeed too: that shows the file was really written under
                         // this name, and clears the name for later cases.
                         EXPECT_TRUE(SaveGraph(path));
                         EXPECT_TRUE(DeleteFileA(path.c_str()));
                     }
                 }),
};

INSTANTIATE_TEST_SUITE_P(ShapesTextAndFiles, BadInputs, ::testing::ValuesIn(shapeTextAndFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Key codes and buttons that name no key or button, asked about while every
// real key and button is held: false, with nothing read beside the tables.
struct BadCode {
    const char* name;
    // Asks the library only when the test calls it, after SetUp has pressed everything, and not
    // when the table is built.
    std::function<bool()> held;
};

void PrintTo(const BadCode& c, std::ostream* out) {
    *out << c.name;
}

// Keys run from 1 to 255, so 0 and 256 are the nearest codes outside, and the extremes catch an
// index computed before the range check.
const BadCode badCodes[] = {
    {"KeyHeldMinusOne", [] { return KeyHeld(-1); }},
    {"KeyHeldZero", [] { return KeyHeld(0); }},
    {"KeyHeld256", [] { return KeyHeld(256); }},
    {"KeyHeldAtMaximum", [] { return KeyHeld(Max); }},
    {"KeyHeldAtMinimum", [] { return KeyHeld(Min); }},
    {"MouseButtonHeldMinusOne", [] { return MouseButtonHeld(-1); }},
    {"MouseButtonHeldThree", [] { return MouseButtonHeld(3); }},
    {"MouseButtonHeldAtMaximum", [] { return MouseButtonHeld(Max); }},
    {"MouseButtonHeldAtMinimum", [] { return MouseButtonHeld(Min); }},
};

class BadCodes : public ::testing::TestWithParam<BadCode> {
  protected:
    // Everything is set to held so that a wrong lookup is likely to find true: with all keys up,
    // reading the wrong entry would also give false and pass. SendMessageA returns only after the
    // message is handled, so the keys count as down when the test starts.
    void SetUp() override {
        // Keys through their messages, as the window thread takes them; code 0
        // among them, which names no key.
        for (WPARAM code = 0; code < 256; ++code)
            SendMessageA(GraphState.WindowHandle, WM_KEYDOWN, code, 1);
        // Buttons straight into their table: button messages would take the
        // mouse capture, which belongs to the tests that hold the display.
        ExclusiveLock guard(MouseState.Lock);
        for (std::int32_t button : {MouseLeft, MouseRight, MouseMiddle})
            MouseState.Held.Set(button, true);
    }
};

TEST_P(BadCodes, AreNeverHeld) {
    // Checks the setup at both ends of the key range and on two buttons, and stops the test if it
    // failed, since a false answer means nothing while nothing is held.
    ASSERT_TRUE(KeyHeld(1) && KeyHeld(255) && MouseButtonHeld(MouseLeft) &&
                MouseButtonHeld(MouseMiddle));
    EXPECT_FALSE(GetParam().held());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCodes, ::testing::ValuesIn(badCodes),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixel blocks and frame pacing: spans far shorter than the width says, edges
// at the extremes, rates that make no sense. None may read or write outside
// the span or the buffer, or wait.
const GraphColor Block16[16] = {0x0000FF, 0x00FF00,   0xFF0000, 0xFFFFFFFF, 0x0000FF, 0x00FF00,
                                0xFF0000, 0xFFFFFFFF, 0x0000FF, 0x00FF00,   0xFF0000, 0xFFFFFFFF,
                                0x0000FF, 0x00FF00,   0xFF0000, 0xFFFFFFFF};

// Filled in before each read, so an untouched pixel can be told from one that was written. It must
// differ from GraphNoColor, or the two outcomes would look alike.
constexpr GraphColor Marker = 0x123456;

// A read whose every pixel must then hold expected: the marker where the block
// is no whole row or no width and nothing is read, GraphNoColor where the whole
// block lies outside the buffer.
template <class Read> BadInput ReadsNoColour(const char* name, GraphColor expected, Read read) {
    return DrawsNothing(name, [expected, read] {
        // Sixteen entries, matching the span length that every read in the table builds from the
        // bare pointer. Change one and the others must follow.
        GraphColor pixels[16];
        std::fill(std::begin(pixels), std::end(pixels), Marker);
        read(pixels);
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[i], expected) << i;
    });
}

// What the contract says returns at once: 2 s is no speed limit but a bound
// that a wait for a frame tick or a paint that never comes exceeds.
template <class Call> BadInput ReturnsAtOnce(const char* name, Call call) {
    // The time bound comes on top of DrawsNothing, so such a call must be quick and also leave the
    // picture as it was.
    return DrawsNothing(name, [call] {
        const ULONGLONG start = GetTickCount64();
        call();
        EXPECT_LT(GetTickCount64() - start, 2000u) << "it did not return at once";
    });
}

// Rows follow from the width: 16 colours at width 4 are four rows, while at width Max they are not
// even one, so nothing is drawn. The cases at Max - 1 start in range and run past the largest
// integer, by rows with width 1 and by columns with width 16.
const BadInput blockCases[] = {
    DrawsNothing("DrawPixelsAtMinimum", [] { DrawPixels(Min, Min, 4, Block16); }),
    DrawsNothing("DrawPixelsAtMaximum", [] { DrawPixels(Max, Max, 4, Block16); }),
    DrawsNothing("DrawPixelsWidthAtMaximum", [] { DrawPixels(0, 0, Max, Block16); }),
    DrawsNothing("DrawPixelsWidthAtMinimum", [] { DrawPixels(0, 0, Min, Block16); }),
    DrawsNothing("DrawPixelsRowsPastMaximum", [] { DrawPixels(0, Max - 1, 1, Block16); }),
    DrawsNothing("DrawPixelsColumnsPastMaximum", [] { DrawPixels(Max - 1, 0, 16, Block16); }),
    DrawsNothing("DrawPixelsFromMinimumWide", [] { DrawPixels(Min + 2, 5, Max, Block16); }),
    {"DrawPixelsHighBytes", [] { DrawPixels(636, 476, 4, Block16); },
     [](HDC dc) {
         // Column i % 4 and row i / 4, so entry 6 lands on (638, 477) and the last on (639, 479),
         // the corner of the buffer. The mask drops the high byte because SetPixel would take
         // 0xFFFFFFFF as an invalid colour, where the block must show white.
         for (int i = 0; i < 16; ++i)
             SetPixel(dc, 636 + i % 4, 476 + i / 4, Block16[i] & 0xFFFFFF);
     }},
    ReadsNoColour("ReadPixelsAtMinimum", GraphNoColor,
                  [](GraphColor* p) {
                      ReadPixels(Min, Min, 4, {p, 16});
                  }),
    ReadsNoColour("ReadPixelsAtMaximum", GraphNoColor,
                  [](GraphColor* p) {
                      ReadPixels(Max, Max, 4, {p, 16});
                  }),
    ReadsNoColour("ReadPixelsWidthAtMaximum", Marker,
                  [](GraphColor* p) {
                      // Sixteen entries cannot hold one row of this width, so the span must come
                      // back unwritten and the marker is expected, although the position itself
                      // lies inside the buffer.
                      ReadPixels(0, 0, Max, {p, 16});
                  }),
    ReadsNoColour("ReadPixelsWidthAtMinimum", Marker,
                  [](GraphColor* p) {
                      ReadPixels(0, 0, Min, {p, 16});
                  }),
    ReadsNoColour("ReadPixelsRowsPastMaximum", GraphNoColor,
                  [](GraphColor* p) {
                      ReadPixels(0, Max - 1, 1, {p, 16});
                  }),
    DrawsNothing("ReadPixelAtExtremes",
                 [] {
                     EXPECT_EQ(ReadPixel(Min, Min), GraphNoColor);
                     EXPECT_EQ(ReadPixel(Max, Max), GraphNoColor);
                     EXPECT_EQ(ReadPixel(Min, 0), GraphNoColor);
                 }),
    {"ClearGraphNoColor", [] { ClearGraph(GraphNoColor); },
     [](HDC dc) {
         // The value is used as a colour like any other here. The brush is never selected into the
         // context, so it can be deleted right after the fill, and the right and bottom edges of
         // the rectangle are exclusive, so 640 by 480 covers the whole buffer.
         const HBRUSH brush = CreateSolidBrush(GraphNoColor);
         const RECT all{0, 0, 640, 480};
         FillRect(dc, &all, brush);
         DeleteObject(brush);
     }},
    // Each after a schedule of one frame a second: a rate that leaves that
    // schedule running, or is taken for a slow one, sleeps up to a second.
    ReturnsAtOnce("WaitFrameRatesThatMakeNoSense",
                  [] {
                      // Each rate is asked for twice, so that a schedule started by the first call
                      // would make the second one wait. All five rounds share the one limit of 2
                      // s.
                      for (const std::int32_t rate : {Min, -1, 0, 1001, Max}) {
                          WaitFrame(1);
                          WaitFrame(rate);
                          WaitFrame(rate);
                      }
                  }),
    ReturnsAtOnce("RefreshNowHidden", [] { RefreshNow(); }),
};

INSTANTIATE_TEST_SUITE_P(Blocks, BadInputs, ::testing::ValuesIn(blockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures: malformed and empty ones, one taller than any buffer, device and
// directory paths and the 32-bit extremes. Nothing may be read outside the
// picture or the buffer, and every refusal must say so.
GraphPicture PictureOf(std::int32_t width, std::int32_t height, std::size_t count) {
    // The pixel count is a separate argument, so a picture can contradict its own size: 4 by 4
    // with 15 pixels is one short.
    GraphPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.assign(count, 0x0000FF);
    return picture;
}

// The case table picks these by index, so their order matters. The -4 by -4 picture has 16 pixels,
// which equals the product of its sides, so a check of the product alone would accept it; 0 by 5
// has a pixel it should not have.
const GraphPicture BadPictures[] = {
    PictureOf(4, 4, 15),    PictureOf(-4, -4, 16), PictureOf(Min, 1, 1),
    PictureOf(Max, Max, 4), PictureOf(0, 5, 1),    PictureOf(0, 0, 0),
};

BadInput PictureRefused(const char* name, const GraphPicture& picture) {
    return DrawsNothing(name, [picture] {
        DrawPicture(0, 0, picture);
        DrawPicture(-1, -1, picture, 0, 0, 4, 4);
        GraphPicture changed = picture;
        // Every pixel that PictureOf makes has this colour, so any change to a refused picture is
        // bound to show in the comparison.
        MakeTransparent(changed, 0x0000FF);
        EXPECT_EQ(changed.Pixels, picture.Pixels);
        const std::string path = TempPath(".png");
        EXPECT_FALSE(SavePicture(path, picture));
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    });
}

// A 1 x 2^24 picture, over the limits for files, drawn down the left column.
GraphPicture TallPicture() {
    GraphPicture picture;
    picture.Width = 1;
    picture.Height = 1 << 24;
    // The shift is done in size_t, as the count is. The picture is built inside the running case
    // and not in the table, so this memory is held only while that case runs.
    picture.Pixels.assign(std::size_t{1} << 24, 0x00FF00);
    return picture;
}

// The size alone can rule a grab out: 16384 by 1025 is 16,793,600 pixels, one row more than 2^24.
// A valid size that lies wholly outside the buffer is different and gives a picture filled with
// GraphNoColor.
BadInput GrabsNothing(const char* name, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) {
    return DrawsNothing(name, [=] {
        const GraphPicture grabbed = GrabPicture(x, y, width, height);
        EXPECT_EQ(grabbed.Width, 0);
        EXPECT_EQ(grabbed.Height, 0);
        EXPECT_TRUE(grabbed.Pixels.empty());
    });
}

BadInput LoadRefused(const char* name, std::string path) {
    return DrawsNothing(name, [path] {
        EXPECT_TRUE(LoadPicture(path).Pixels.empty());
        EXPECT_TRUE(LoadPicture(std::u8string(path.begin(), path.end())).Pixels.empty());
        // A well-formed picture, so that only the path can be the reason for the refusal. Both
        // text types are tried for loading and for saving.
        const GraphPicture some = PictureOf(2, 2, 4);
        EXPECT_FALSE(SavePicture(path, some));
        EXPECT_FALSE(SavePicture(std::u8string(path.begin(), path.end()), some));
    });
}

// A single byte of its own, so that a decoder trusting the stated size would leave the object at
// once.
const std::uint8_t Byte = 0;

const BadInput pictureCases[] = {
    PictureRefused("PictureWithTooFewPixels", BadPictures[0]),
    PictureRefused("PictureOfNegativeSize", BadPictures[1]),
    PictureRefused("PictureWidthAtMinimum", BadPictures[2]),
    PictureRefused("PictureOfMaximumSize", BadPictures[3]),
    PictureRefused("PictureOfNoWidthWithAPixel", BadPictures[4]),
    PictureRefused("PictureEmpty", BadPictures[5]),
    {"PictureOneByTwoTo24",
     [] {
         const GraphPicture tall = TallPicture();
         // The top is 8,388,608 rows above the buffer, so its rows 0 to 479 show the middle of the
         // picture. Drawing has to skip straight to the visible part, all of it in column 3.
         DrawPicture(3, -(1 << 23), tall);
         EXPECT_FALSE(SavePicture(TempPath(".png"), tall));
     },
     [](HDC dc) {
         for (int y = 0; y < 480; ++y)
             SetPixel(dc, 3, y, 0x00FF00);
     }},
    {"PictureAtInt32Extremes",
     [] {
         const GraphPicture picture = PictureOf(4, 4, 16);
         // Of these values only -1 leaves something visible. The first call then shows a 3 by 3
         // corner at (0, 0), and the second, whose source starts one pixel early, shows the full
         // picture moved to (1, 1). As a width and height, -1 draws nothing.
         for (const std::int32_t v : {Min, Min + 1, -1, Max - 1, Max}) {
             DrawPicture(v, v, picture);
             DrawPicture(0, 0, picture, v, v, Max, Max);
             DrawPicture(v, 0, picture, 0, 0, v, v);
             DrawPicture(Min, Min, picture, Min, Min, Max, Max);
             DrawPicture(Max, Max, picture, Max, Max, Max, Max);
         }
         // A source size far beyond the picture is cut to its 4 by 4 pixels, which just fit the
         // bottom right corner of the buffer.
         DrawPicture(636, 476, picture, 0, 0, Max, Max);
     },
     [](HDC dc) {
         // At -1 the picture starts one pixel outside the buffer, or its
         // source rectangle one pixel before the picture.
         for (int i = 0; i < 16; ++i) {
             // Leaves out the fourth column and row, which is what remains of the picture when it
             // starts at -1. The overlap with the pixels at (1, 1) does not matter, as all have
             // the same colour.
             if (i % 4 < 3 && i / 4 < 3)
                 SetPixel(dc, i % 4, i / 4, 0x0000FF);
             SetPixel(dc, 1 + i % 4, 1 + i / 4, 0x0000FF);
             SetPixel(dc, 636 + i % 4, 476 + i / 4, 0x0000FF);
         }
     }},
    GrabsNothing("GrabWidthZero", 0, 0, 0, 10),
    GrabsNothing("GrabHeightAtMinimum", 0, 0, 10, Min),
    GrabsNothing("GrabAtMaximum", Max, Max, Max, Max),
    GrabsNothing("GrabOverThePixelLimit", 0, 0, 16384, 1025),
    GrabsNothing("GrabWiderThanASide", 0, 0, 16385, 1),
    DrawsNothing("GrabAtExtremesIsAllNoColour",
                 [] {
                     // The two columns are Max - 1 and Max themselves, but the end one past them
                     // no longer fits 32 bits. The size is valid, so four pixels are expected.
                     const GraphPicture grabbed = GrabPicture(Max - 1, Min, 2, 2);
                     EXPECT_EQ(grabbed.Pixels, std::vector<GraphColor>(4, GraphNoColor));
                 }),
    LoadRefused("PictureDeviceCon", "CON.png"),
    LoadRefused("PictureDeviceNul", "nul.bmp"),
    LoadRefused("PictureDeviceCom1", "COM1.png"),
    LoadRefused("PictureDeviceNamespace", "\\\\.\\NUL"),
    LoadRefused("PictureDirectory", "."),
    LoadRefused("PictureEmptyPath", ""),
    LoadRefused("PicturePathWithNulInside", std::string("bad-input.png\0.bmp", 18)),
    DrawsNothing("DecodeNothing",
                 [] {
                     // Either half of the argument pair may be useless: no data with a size, data
                     // with no size, or a single byte that cannot hold a picture.
                     EXPECT_TRUE(DecodePicture(nullptr, 100).Pixels.empty());
                     EXPECT_TRUE(DecodePicture(&Byte, 0).Pixels.empty());
                     EXPECT_TRUE(DecodePicture(&Byte, 1).Pixels.empty());
                     // Refused by its size alone: nothing past the one byte is read.
                     EXPECT_TRUE(DecodePicture(&Byte, std::size_t{INT32_MAX} + 1).Pixels.empty());
                 }),
};

INSTANTIATE_TEST_SUITE_P(Pictures, BadInputs, ::testing::ValuesIn(pictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Typed text: a line read at the extremes, with limits that make no sense. The
// window is hidden, so ReadLine takes the characters queued before it and
// returns; what it draws must be what the platform's wide text call draws.
BadInput LineRead(const char* name, std::int32_t x, std::int32_t y, std::int32_t maxLength,
                  std::u8string expected) {
    // Only text read at (10, 10) is taken to be visible, since the other positions in the table
    // lie at the extremes. A case at another visible position would be expected to draw nothing,
    // so this test and the fixed reference below would have to change with it.
    const bool drawn = !expected.empty() && x == 10 && y == 10;
    const auto read = [=] {
        // SendMessageW returns after the window has handled each character, so all three are
        // queued before the read. The final carriage return ends the line; without it ReadLine
        // would have no end to find.
        for (const wchar_t unit : std::wstring_view(L"ab\r"))
            SendMessageW(GraphState.WindowHandle, WM_CHAR, unit, 1);
        EXPECT_EQ(ReadLine(x, y, maxLength), expected);
        // Nothing may stay queued, not even when the maximum length let no character through, or
        // the next case would start with leftovers.
        EXPECT_FALSE(CharTyped());
    };
    if (!drawn)
        return DrawsNothing(name, read);
    return {name, read, [](HDC dc) { TextOutW(dc, 10, 10, L"ab", 2); }};
}

const BadInput typedCases[] = {
    LineRead("ReadLineMaxLengthZero", 10, 10, 0, u8""),
    LineRead("ReadLineMaxLengthMinusOne", 10, 10, -1, u8""),
    LineRead("ReadLineMaxLengthAtMinimum", 10, 10, Min, u8""),
    LineRead("ReadLineMaxLengthAtMaximum", 10, 10, Max, u8"ab"),
    LineRead("ReadLineAtMinimum", Min, Min, 10, u8"ab"),
    LineRead("ReadLineAtMaximum", Max, Max, 10, u8"ab"),
    LineRead("ReadLineLeftAtMinimum", Min, 10, 10, u8"ab"),
    LineRead("ReadLineLeftAtMaximum", Max, 10, 10, u8"ab"),
    LineRead("ReadLineTopAtMinimum", 10, Min, 10, u8"ab"),
    LineRead("ReadLineTopAtMaximum", 10, Max, 10, u8"ab"),
    LineRead("ReadLineEverythingAtMaximum", Max, Max, Max, u8"ab"),
    DrawsNothing("Utf8OfNonScalars",
                 [] {
                     // The first and last surrogate, the first value past the Unicode range and
                     // the largest 32-bit value: none is a character, so each must give empty
                     // text.
                     EXPECT_EQ(Utf8(0xD800), u8"");
                     EXPECT_EQ(Utf8(0xDFFF), u8"");
                     EXPECT_EQ(Utf8(0x110000), u8"");
                     EXPECT_EQ(Utf8(0xFFFFFFFF), u8"");
                 }),
};

INSTANTIATE_TEST_SUITE_P(Typed, BadInputs, ::testing::ValuesIn(typedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
