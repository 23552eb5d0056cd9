// Bad input for every operation: extreme and meaningless arguments must
// neither crash nor hang, and must draw what the platform draws for the same
// arguments on a reference device context, or nothing where the library says
// so (angles that are not finite or too large, boxes that overflow). A normal
// drawing after each case must still come out the same on both.
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float TwoTo63 = 0x1p63f;
constexpr float HalfPi = 1.57079637f;

POINT ArcPoint(int x, int y, int rx, int ry, float angle) {
    const long double wide = angle;
    return POINT{static_cast<LONG>(nearbyintl(x + static_cast<long double>(rx) * cosl(wide))),
                 static_cast<LONG>(nearbyintl(y - static_cast<long double>(ry) * sinl(wide)))};
}

using ArcCall = BOOL(WINAPI*)(HDC, int, int, int, int, int, int, int, int);
void ReferenceArc(ArcCall call, HDC dc, int x, int y, int rx, int ry, float start, float end) {
    const POINT s = ArcPoint(x, y, rx, ry, start);
    const POINT e = ArcPoint(x, y, rx, ry, end);
    call(dc, x - rx, y - ry, x + rx, y + ry, s.x, s.y, e.x, e.y);
}

// The platform's read-change-create-select-delete, as each attribute change makes it.
void ReferencePen(HDC dc, const std::function<void(LOGPEN&)>& change) {
    LOGPEN pen{};
    GetObjectA(GetCurrentObject(dc, OBJ_PEN), sizeof(pen), &pen);
    change(pen);
    if (const HPEN fresh = CreatePenIndirect(&pen))
        DeleteObject(SelectObject(dc, fresh));
}

void ReferenceBrush(HDC dc, const std::function<void(LOGBRUSH&)>& change) {
    LOGBRUSH brush{};
    GetObjectA(GetCurrentObject(dc, OBJ_BRUSH), sizeof(brush), &brush);
    change(brush);
    if (const HBRUSH fresh = CreateBrushIndirect(&brush))
        DeleteObject(SelectObject(dc, fresh));
}

LOGFONTA Font(const char* face, LONG height, LONG weight) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = PROOF_QUALITY;
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

void ReferenceFont(HDC dc, const LOGFONTA& font) {
    if (const HFONT fresh = CreateFontIndirectA(&font))
        DeleteObject(SelectObject(dc, fresh));
}

const std::string MiB(1 << 20, 'x');
const std::string Letters40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";

struct BadInput {
    const char* name;
    std::function<void()> library;
    // What the platform draws for the same arguments; empty: nothing at all.
    std::function<void(HDC)> reference;
    // The face name the selected font must then have, when the case selects one.
    const char* face = nullptr;
};

void PrintTo(const BadInput& c, std::ostream* out) {
    *out << c.name;
}

template <class Draw> BadInput DrawsNothing(const char* name, Draw draw) {
    return {name, draw, {}};
}

BadInput ArcAngles(const char* name, bool chord, float start, float end) {
    return DrawsNothing(name,
                        [=] { (chord ? DrawChord : DrawArc)(320, 240, 100, 80, start, end); });
}

BadInput FaceName(const char* name, std::string face, const char* expected) {
    return {name, [face] { SelectFont(face, 20, 400, false, false, false, 0); },
            [expected](HDC dc) { ReferenceFont(dc, Font(expected, 20, 400)); }, expected};
}

BadInput FontSize(const char* name, std::int32_t height, std::int32_t weight) {
    return {name, [=] { SelectFont("Arial", height, weight, false, false, false, 0); },
            [=](HDC dc) { ReferenceFont(dc, Font("Arial", height, weight)); }};
}

BadInput PenStyle(const char* name, std::int32_t style) {
    return {name, [style] { SetPenStyle(style); },
            [style](HDC dc) {
                ReferencePen(dc, [style](LOGPEN& pen) {
                    pen.lopnStyle = static_cast<UINT>(style);
                    pen.lopnWidth.x = 1;
                });
            }};
}

const BadInput cases[] = {
    ArcAngles("ArcStartNaN", false, NaN, HalfPi),
    ArcAngles("ArcEndNaN", false, 0, NaN),
    ArcAngles("ArcStartInfinity", false, Inf, HalfPi),
    ArcAngles("ArcEndMinusInfinity", false, 0, -Inf),
    ArcAngles("ArcStart1e30", false, 1e30f, HalfPi),
    ArcAngles("ArcEndTwoTo63", false, 0, TwoTo63),
    ArcAngles("ArcStartMinusTwoTo63", false, -TwoTo63, HalfPi),
    ArcAngles("ChordStartNaN", true, NaN, HalfPi),
    ArcAngles("ChordEndInfinity", true, 0, Inf),
    ArcAngles("ChordStartMinusInfinity", true, -Inf, HalfPi),
    ArcAngles("ChordEnd1e30", true, 0, 1e30f),
    ArcAngles("ChordStartTwoTo63", true, TwoTo63, HalfPi),
    ArcAngles("ChordEndMinusTwoTo63", true, 0, -TwoTo63),
    {"ArcStartMinusZero", [] { DrawArc(320, 240, 100, 80, -0.0f, HalfPi); },
     [](HDC dc) { Arc(dc, 220, 160, 420, 320, 420, 240, 320, 160); }},
    {"ChordEndMinusZero", [] { DrawChord(320, 240, 100, 80, HalfPi, -0.0f); },
     [](HDC dc) { Chord(dc, 220, 160, 420, 320, 320, 160, 420, 240); }},
    {"ArcRadiiAtMaximum", [] { DrawArc(0, 0, Max, Max, 0, 3.0f); },
     [](HDC dc) { ReferenceArc(Arc, dc, 0, 0, Max, Max, 0, 3.0f); }},
    DrawsNothing("ArcBoxOverflows", [] { DrawArc(Max, 240, 1, 1, 0, HalfPi); }),
    DrawsNothing("ChordRadiusAtMinimum", [] { DrawChord(320, 240, Min, 10, 0, HalfPi); }),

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
         SetBrushColor(0x0100FF00);
         DrawRectangle(20, 20, 120, 120);
     },
     [](HDC dc) {
         ReferenceBrush(dc, [](LOGBRUSH& brush) { brush.lbColor = 0x0100FF00; });
         SetBkColor(dc, 0x0100FF00);
         Rectangle(dc, 20, 20, 120, 120);
     }},
    {"FontColourHighByte", [] { SetFontColor(0xFFFF0000); },
     [](HDC dc) { SetTextColor(dc, 0xFFFF0000); }},

    {"TextOfOneMebibyte", [] { WriteText(0, 0, MiB); },
     [](HDC dc) { TextOutA(dc, 0, 0, MiB.data(), static_cast<int>(MiB.size())); }},
    DrawsNothing("TextEmpty", [] { WriteText(10, 10, ""); }),
    {"TextWithNulsInside", [] { WriteText(10, 10, std::string_view("a\0b\0c", 5)); },
     [](HDC dc) { TextOutA(dc, 10, 10, "a\0b\0c", 5); }},
    {"TextAtMinimum", [] { WriteText(Min, Min, "far away"); },
     [](HDC dc) { TextOutA(dc, Min, Min, "far away", 8); }},

    FontSize("FontHeightZero", 0, 400),
    FontSize("FontHeightNegative", -30, 400),
    FontSize("FontHeightAtMinimum", Min, 400),
    FontSize("FontWeightMinusOne", 20, -1),
    FontSize("FontWeight10000", 20, 10000),
    FaceName("FaceNameEmpty", "", ""),
    FaceName("FaceName31", Letters40.substr(0, 31), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"),
    FaceName("FaceName32", Letters40.substr(0, 32), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"),
    FaceName("FaceName40", Letters40, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"),
    FaceName("FaceNameWithNulInside", std::string("Ari\0al", 6), "Ari"),
};

// Ordinary drawing with whatever attributes the case left behind.
void DrawNormal() {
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
    Ellipse(dc, 460, 310, 540, 390);
    ReferenceArc(Arc, dc, 400, 100, 50, 40, 0, 2.0f);
    TextOutA(dc, 200, 420, "still drawing", 13);
}

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, DrawLikeThePlatformAndLeaveTheLibraryWorking) {
    const BadInput& c = GetParam();
    graphtest::FreshBuffer();
    graphtest::ReferenceDC reference;
    c.library();
    if (c.reference)
        c.reference(reference.dc());
    EXPECT_TRUE(graphtest::BufferMatches(reference.dc()));
    if (c.face) {
        LOGFONTA selected{};
        {
            BufferGuard guard;
            GetObjectA(GetCurrentObject(GraphState.BufferDC, OBJ_FONT), sizeof(selected),
                       &selected);
        }
        EXPECT_STREQ(selected.lfFaceName, c.face);
    }

    DrawNormal();
    DrawNormalReference(reference.dc());
    EXPECT_TRUE(graphtest::BufferMatches(reference.dc())) << "after the bad input";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputs, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixel blocks and frame pacing: spans far shorter than the width says, edges
// at the extremes, rates that make no sense. None may read or write outside
// the span or the buffer, or wait.
const GraphColor Block16[16] = {0x0000FF, 0x00FF00,   0xFF0000, 0xFFFFFFFF, 0x0000FF, 0x00FF00,
                                0xFF0000, 0xFFFFFFFF, 0x0000FF, 0x00FF00,   0xFF0000, 0xFFFFFFFF,
                                0x0000FF, 0x00FF00,   0xFF0000, 0xFFFFFFFF};

template <class Read> BadInput ReadsNoColour(const char* name, Read read) {
    return DrawsNothing(name, [read] {
        GraphColor pixels[16];
        std::fill(std::begin(pixels), std::end(pixels), 0x123456u);
        read(pixels);
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_TRUE(pixels[i] == GraphNoColor || pixels[i] == 0x123456u) << i;
    });
}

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
         for (int i = 0; i < 16; ++i)
             SetPixel(dc, 636 + i % 4, 476 + i / 4, Block16[i] & 0xFFFFFF);
     }},
    ReadsNoColour("ReadPixelsAtMinimum",
                  [](GraphColor* p) {
                      ReadPixels(Min, Min, 4, {p, 16});
                  }),
    ReadsNoColour("ReadPixelsAtMaximum",
                  [](GraphColor* p) {
                      ReadPixels(Max, Max, 4, {p, 16});
                  }),
    ReadsNoColour("ReadPixelsWidthAtMaximum",
                  [](GraphColor* p) {
                      ReadPixels(0, 0, Max, {p, 16});
                  }),
    ReadsNoColour("ReadPixelsWidthAtMinimum",
                  [](GraphColor* p) {
                      ReadPixels(0, 0, Min, {p, 16});
                  }),
    ReadsNoColour("ReadPixelsRowsPastMaximum",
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
         const HBRUSH brush = CreateSolidBrush(GraphNoColor);
         const RECT all{0, 0, 640, 480};
         FillRect(dc, &all, brush);
         DeleteObject(brush);
     }},
    DrawsNothing("WaitFrameRatesThatMakeNoSense",
                 [] {
                     for (const std::int32_t rate : {Min, -1, 0, 1001, Max})
                         WaitFrame(rate);
                 }),
    DrawsNothing("RefreshNowHidden", [] { RefreshNow(); }),
};

INSTANTIATE_TEST_SUITE_P(Blocks, BadInputs, ::testing::ValuesIn(blockCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
