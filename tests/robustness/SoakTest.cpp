// Soak: a million pen and brush changes, a hundred thousand font selections
// and a thousand resizes in one process. Every object the library replaces
// must be gone at once, the process's private memory must stay flat after
// warm-up, and a final drawing must still match the platform's pixel for pixel.
#include "PrivateMemory.h"
#include "TestSupport.h"

#include <cstdio>
#include <cstring>
#include <set>

namespace {

using graphtest::PrivateBytes;

constexpr int Rounds = 10;
constexpr int ResizesPerRound = 100;
constexpr int AttributeChangesPerResize = 1000;
constexpr int FontsPerResize = 100;
// Heap bookkeeping and the platform's caches may move a little; a leak of the
// objects made here would grow by megabytes.
constexpr std::size_t MemoryTolerance = 1 << 20;

HGDIOBJ Current(UINT type) {
    BufferGuard guard;
    return GraphState.BufferDC ? GetCurrentObject(GraphState.BufferDC, type) : nullptr;
}

bool IsStock(HGDIOBJ object) {
    for (int i = WHITE_BRUSH; i <= DC_PEN; ++i) {
        if (object == GetStockObject(i))
            return true;
    }
    return false;
}

class Soak : public ::testing::Test {
  protected:
    // Runs change, which must replace the current object of the given type,
    // and checks that the replaced object no longer exists.
    template <class Change> void Replace(UINT type, Change change) {
        const HGDIOBJ before = Current(type);
        change();
        const HGDIOBJ after = Current(type);
        ASSERT_NE(after, before) << "object type " << type << " was not replaced";
        // A fresh buffer's first pen, brush and font are stock objects, which stay.
        if (!IsStock(before)) {
            ASSERT_EQ(GetObjectType(before), 0u)
                << "replaced object type " << type << " still exists";
        }
        // The platform hands a freed handle slot to the next object: without a
        // leak the library's objects keep cycling through a few slots.
        slots_.insert(reinterpret_cast<UINT_PTR>(after) & 0xFFFF);
    }

    void ChangeAttributes(int count) {
        for (int i = 0; i < count; ++i) {
            const auto colour = static_cast<GraphColor>(i * 2654435761u & 0xFFFFFF);
            switch (i % 5) {
            case 0:
                Replace(OBJ_PEN, [&] { SetPenColor(colour); });
                break;
            case 1:
                Replace(OBJ_PEN, [&] { SetPenStyle(i / 5 % 5); });
                break;
            case 2:
                Replace(OBJ_BRUSH, [&] { SetBrushColor(colour); });
                break;
            case 3:
                Replace(OBJ_BRUSH, [] { SetHollowBrush(); });
                break;
            default:
                Replace(OBJ_BRUSH, [] { SetSolidBrush(); });
                break;
            }
            if (HasFatalFailure())
                return;
        }
    }

    void SelectFonts(int count) {
        static const char* const faces[] = {"Arial", "Courier New", "Times New Roman", ""};
        for (int i = 0; i < count && !HasFatalFailure(); ++i) {
            Replace(OBJ_FONT, [&] {
                SelectFont(faces[i % 4], 8 + i % 30, 100 * (i % 9 + 1), i % 2 == 0, i % 3 == 0,
                           i % 5 == 0, 10 * (i % 36));
            });
        }
    }

    // Resizes the window; the old buffer and everything selected into it must go.
    void Resize(bool large) {
        HDC old = nullptr;
        HGDIOBJ selected[4] = {};
        {
            BufferGuard guard;
            old = GraphState.BufferDC;
            const UINT types[] = {OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH, OBJ_FONT};
            for (int t = 0; t < 4; ++t)
                selected[t] = GetCurrentObject(old, types[t]);
        }
        ASSERT_TRUE(SetWindowPos(GraphState.WindowHandle, nullptr, 0, 0, large ? 800 : 640,
                                 large ? 600 : 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_EQ(GraphWidth(), large ? 800 : 640);
        ASSERT_EQ(GetObjectType(old), 0u) << "the replaced buffer still exists";
        for (HGDIOBJ object : selected) {
            if (!IsStock(object)) {
                ASSERT_EQ(GetObjectType(object), 0u)
                    << "an object of the replaced buffer still exists";
            }
        }
    }

    void Round() {
        for (int r = 0; r < ResizesPerRound && !HasFatalFailure(); ++r) {
            ChangeAttributes(AttributeChangesPerResize);
            SelectFonts(FontsPerResize);
            if (!HasFatalFailure())
                Resize(r % 2 == 0);
        }
    }

    std::set<UINT_PTR> slots_;
};

// The drawing a program makes after all the churn, and the same with the
// platform's calls on a reference.
void DrawFinal() {
    SetPenStyle(0);
    SetPenColor(0x0000FF);
    SetSolidBrush();
    SetBrushColor(0x00FFFF);
    DrawCircle(320, 240, 100);
    DrawLine(0, 0, 639, 479);
    SelectFont("Arial", 24, 700, false, false, false, 0);
    SetFontColor(0xFF0000);
    WriteText(20, 20, "after the soak");
}

void DrawFinalReference(HDC dc) {
    const HGDIOBJ pen = SelectObject(dc, CreatePen(PS_SOLID, 1, 0x0000FF));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, 0x00FFFF);
    const HGDIOBJ brush = SelectObject(dc, CreateSolidBrush(0x00FFFF));
    Ellipse(dc, 220, 140, 420, 340);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 639, 479);
    LOGFONTA request{};
    request.lfHeight = 24;
    request.lfWeight = 700;
    request.lfCharSet = DEFAULT_CHARSET;
    request.lfQuality = PROOF_QUALITY;
    std::strcpy(request.lfFaceName, "Arial");
    const HGDIOBJ font = SelectObject(dc, CreateFontIndirectA(&request));
    SetTextColor(dc, 0xFF0000);
    TextOutA(dc, 20, 20, "after the soak", 14);
    DeleteObject(SelectObject(dc, pen));
    DeleteObject(SelectObject(dc, brush));
    DeleteObject(SelectObject(dc, font));
}

TEST_F(Soak, ReplacedObjectsAreDeletedAndMemoryStaysFlat) {
    Round();
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t warm = PrivateBytes();
    for (int round = 1; round < Rounds && !HasFatalFailure(); ++round)
        Round();
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t end = PrivateBytes();
    std::printf("private bytes after warm-up %zu, at the end %zu; %zu handle slots used\n", warm,
                end, slots_.size());
    EXPECT_LE(end, warm + MemoryTolerance) << "private bytes after warm-up " << warm;
    EXPECT_LE(slots_.size(), 64u) << "the library's objects took ever new handle slots";

    // The last resize left the buffer 640 x 480 with fresh defaults; start from white.
    {
        BufferGuard guard;
        const HBRUSH white = CreateSolidBrush(graphtest::White);
        const RECT all{0, 0, 640, 480};
        FillRect(GraphState.BufferDC, &all, white);
        DeleteObject(white);
    }
    DrawFinal();
    graphtest::ReferenceDC reference;
    DrawFinalReference(reference.dc());
    EXPECT_TRUE(graphtest::BufferMatches(reference.dc()));
}

} // namespace
