// The back buffer across resizes and its release: which pixels survive, which
// attributes do not, and which objects go with a replaced buffer.
#include "TestSupport.h"
#include "Window.h"
#include "WindowThread.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using graphtest::BufferMatches;
using graphtest::BufferPixel;
using graphtest::BufferPixels;
using graphtest::BufferSize;
using graphtest::Pixels;
using graphtest::ReferenceDC;

// Cells whose edges do not line up with the window sizes, each of a colour of
// its own, so a shifted, clipped or partial copy shows.
void DrawCells(HDC dc, int width, int height, int seed) {
    // Neither size is a multiple of 37: 640 is 17 cells and 11 pixels, 480 is 12 cells and 36
    // pixels. The last column and row are therefore cut.
    constexpr int cell = 37;
    for (int y = 0; y < height; y += cell) {
        for (int x = 0; x < width; x += cell) {
            const int column = x / cell, row = y / cell;
            // The seed shifts red and green, so pictures of different seeds differ in the same
            // cell: the first cell is (90, 30, 7) with seed 1 and (180, 60, 7) with seed 2. The
            // masks keep each channel within a byte.
            const HBRUSH brush = CreateSolidBrush(RGB((column * 41 + seed * 90) & 0xFF,
                                                      (row * 67 + seed * 30) & 0xFF,
                                                      (column * 13 + row * 29 + 7) & 0xFF));
            // FillRect leaves out the right and bottom edges, so neighbouring cells do not
            // overlap. Boxes that reach past the bitmap are clipped by GDI.
            const RECT box{x, y, x + cell, y + cell};
            FillRect(dc, &box, brush);
            DeleteObject(brush);
        }
    }
}

void DrawCellsInBuffer(int width, int height, int seed) {
    WithBuffer([&](HDC buffer) { DrawCells(buffer, width, height, seed); });
}

// Compares the top-left width x height pixels of two pictures of any size.
::testing::AssertionResult SameTopLeft(const std::vector<std::uint32_t>& actual, int actualWidth,
                                       const std::vector<std::uint32_t>& expected,
                                       int expectedWidth, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each picture is indexed by its own row length: pixel (0, 1) is element 1920 of a
            // picture 1920 wide, but element 640 of one 640 wide.
            const auto a = static_cast<std::size_t>(y * actualWidth + x);
            const auto e = static_cast<std::size_t>(y * expectedWidth + x);
            // Checked before reading, so a buffer smaller than expected gives a failure with its
            // position and not a read past the end of the vector.
            if (a >= actual.size() || e >= expected.size())
                return ::testing::AssertionFailure()
                       << "picture too small for (" << x << ", " << y << ")";
            if (actual[a] != expected[e]) {
                char text[96];
                std::snprintf(text, sizeof text, "first difference at (%d, %d): 0x%06X vs 0x%06X",
                              x, y, actual[a], expected[e]);
                return ::testing::AssertionFailure() << text;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A size message as the platform sends it on a resize, bounded in time.
::testing::AssertionResult SendSize(int width, int height) {
    DWORD_PTR result = 0;
    // Only the message is sent; the window itself keeps its size. The call returns after the
    // window thread has handled it, or gives zero after 5 seconds, so a stuck thread fails the
    // test and does not hang it.
    if (SendMessageTimeoutA(GraphState.WindowHandle, WM_SIZE, SIZE_RESTORED,
                            MAKELPARAM(width, height), SMTO_NORMAL, 5000, &result))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window thread did not handle WM_SIZE";
}

void ExpectBufferSize(int width, int height) {
    const SIZE size = BufferSize();
    EXPECT_EQ(size.cx, width);
    EXPECT_EQ(size.cy, height);
}

TEST(BackBuffer, ResizesKeepTheTopLeftPicture) {
    // The same cells are drawn into a separate bitmap, which no resize touches, to compare with
    // later.
    ReferenceDC small(640, 480);
    DrawCells(small.dc(), 640, 480, 1);
    DrawCellsInBuffer(640, 480, 1);

    ASSERT_TRUE(PlaceWindow(GraphState.WorkArea, 1920, 1080));
    EXPECT_EQ(GraphWidth(), 1920);
    EXPECT_EQ(GraphHeight(), 1080);
    ExpectBufferSize(1920, 1080);
    // Only the old 640 x 480 area is compared; nothing is claimed here about the pixels that
    // growing adds.
    EXPECT_TRUE(SameTopLeft(BufferPixels(), 1920, Pixels(small.dc()), 640, 640, 480));

    // A new seed for the second half, so that the comparison after shrinking cannot pass on pixels
    // left from the first picture.
    ReferenceDC large(1920, 1080);
    DrawCells(large.dc(), 1920, 1080, 2);
    DrawCellsInBuffer(1920, 1080, 2);

    ASSERT_TRUE(PlaceWindow(GraphState.WorkArea, 640, 480));
    EXPECT_EQ(GraphWidth(), 640);
    ExpectBufferSize(640, 480);
    EXPECT_TRUE(SameTopLeft(BufferPixels(), 640, Pixels(large.dc()), 1920, 640, 480));
}

TEST(BackBuffer, ZeroSizeMessageReplacesTheBufferAndLosesThePicture) {
    constexpr COLORREF marker = RGB(0x78, 0x5A, 0x3C);
    WithBuffer([&](HDC buffer) {
        const HBRUSH brush = CreateSolidBrush(marker);
        const RECT all{0, 0, 640, 480};
        FillRect(buffer, &all, brush);
        DeleteObject(brush);
    });
    // Kept only as a handle value, to show that the buffer was replaced and the old device context
    // deleted; nothing draws through it afterwards.
    const HDC before = GraphState.BufferDC;

    ASSERT_TRUE(SendSize(0, 0));
    ASSERT_NE(GraphState.BufferDC, nullptr);
    EXPECT_NE(GraphState.BufferDC, before);
    EXPECT_EQ(GetObjectType(before), 0u) << "the old buffer was kept";
    const SIZE size = BufferSize();
    // A size of 1 is allowed because a new memory device context starts with a bitmap of one
    // pixel.
    EXPECT_LE(size.cx, 1);
    EXPECT_LE(size.cy, 1);

    // Back at the old size, a picture kept anywhere during the zero-size step would show again as
    // marker pixels.
    ASSERT_TRUE(SendSize(640, 480));
    ExpectBufferSize(640, 480);
    std::size_t kept = 0;
    // A COLORREF has red in its low byte, while the pixels compared here have it in the third: the
    // marker 0x3C5A78 becomes 0x785A3C. Each match adds one.
    for (std::uint32_t pixel : BufferPixels())
        kept += pixel == ((marker & 0xFF) << 16 | (marker & 0xFF00) | (marker >> 16));
    EXPECT_EQ(kept, 0u) << "pixels survived a zero-size buffer";
}

struct ResizeCase {
    const char* name;
    int width, height;
    bool throughPlacement; // a real resize of the window, or only the size message
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ResizeCase& c, std::ostream* out) {
    *out << c.name;
}

const ResizeCase resizeCases[] = {
    {"GrowWindow", 1920, 1080, true},
    {"SameSizeMessage", 640, 480, false},
    {"ZeroSizeMessage", 0, 0, false},
};

// An ASSERT returns from this function only, not from the test that called it. Callers therefore
// wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a buffer that was never
// resized.
void Resize(const ResizeCase& c) {
    if (c.throughPlacement)
        ASSERT_TRUE(PlaceWindow(GraphState.WorkArea, c.width, c.height));
    else
        ASSERT_TRUE(SendSize(c.width, c.height));
}

// Each probe turns its attribute into an integer, whatever its type, so that one comparison serves
// handles, colours, modes and positions alike.
struct AttributeProbe {
    const char* name;
    std::uintptr_t (*read)(HDC);
};

// Comparing pen, brush and font by handle works because a fresh device context has stock objects
// selected, and a stock object has the same handle throughout the process.
const AttributeProbe attributeProbes[] = {
    {"pen", [](HDC dc) { return reinterpret_cast<std::uintptr_t>(GetCurrentObject(dc, OBJ_PEN)); }},
    {"brush",
     [](HDC dc) { return reinterpret_cast<std::uintptr_t>(GetCurrentObject(dc, OBJ_BRUSH)); }},
    {"font",
     [](HDC dc) { return reinterpret_cast<std::uintptr_t>(GetCurrentObject(dc, OBJ_FONT)); }},
    {"text colour", [](HDC dc) { return std::uintptr_t{GetTextColor(dc)}; }},
    {"background colour", [](HDC dc) { return std::uintptr_t{GetBkColor(dc)}; }},
    {"background mode", [](HDC dc) { return static_cast<std::uintptr_t>(GetBkMode(dc)); }},
    {"current position",
     [](HDC dc) {
         POINT at{};
         GetCurrentPositionEx(dc, &at);
         // The shift binds tighter than the exclusive or, so x goes above the low 16 bits and y
         // into them: (100, 100) gives 0x640064, while a fresh context at (0, 0) gives 0.
         return static_cast<std::uintptr_t>(at.x) << 16 ^ static_cast<std::uintptr_t>(at.y);
     }},
    {"arc direction", [](HDC dc) { return static_cast<std::uintptr_t>(GetArcDirection(dc)); }},
    {"text alignment", [](HDC dc) { return std::uintptr_t{GetTextAlign(dc)}; }},
    {"mapping mode", [](HDC dc) { return static_cast<std::uintptr_t>(GetMapMode(dc)); }},
};

// Everything a program can change in the buffer, changed away from the defaults.
void ChangeEveryAttribute() {
    SetPenStyle(PS_DASH);
    SetPenColor(0x0000FF);
    SetBrushColor(0xFF0000);
    // Comes after the brush colour, so the brush is changed twice before the resize.
    SetHollowBrush();
    SetFontColor(0x00FF00);
    SelectFont("Arial", 30, FW_BOLD, true, false, false, 0);
    DrawLine(10, 10, 100, 100);
    // These two are set by GDI calls on the buffer itself. The defaults they leave are
    // counterclockwise arcs and text aligned to the top left.
    WithBuffer([](HDC buffer) {
        SetArcDirection(buffer, AD_CLOCKWISE);
        SetTextAlign(buffer, TA_BOTTOM | TA_RIGHT);
    });
}

// The two fixtures add nothing to their base. They are separate so that each test can have its own
// list of cases: all three here, the first two for the pictures.
class BufferAfterResize : public ::testing::TestWithParam<ResizeCase> {};
class PictureAfterResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(BufferAfterResize, StartsWithTheDefaultAttributes) {
    ChangeEveryAttribute();
    ASSERT_NO_FATAL_FAILURE(Resize(GetParam()));

    const HDC windowDC = GetDC(GraphState.WindowHandle);
    // The expected values come from a new memory device context and not from constants. It stays
    // valid after the window's own context is released.
    const HDC fresh = CreateCompatibleDC(windowDC);
    ReleaseDC(GraphState.WindowHandle, windowDC);
    {
        // Held over the whole loop, so the window thread cannot replace the buffer between two
        // probes.
        BufferGuard guard;
        ASSERT_NE(GraphState.BufferDC, nullptr);
        for (const AttributeProbe& probe : attributeProbes)
            EXPECT_EQ(probe.read(GraphState.BufferDC), probe.read(fresh)) << probe.name;
    }
    DeleteDC(fresh);
}

TEST_P(PictureAfterResize, DrawsWithTheDefaultPenBrushAndFont) {
    const ResizeCase& c = GetParam();
    ChangeEveryAttribute();
    ASSERT_NO_FATAL_FAILURE(Resize(c));

    ReferenceDC reference(c.width, c.height);
    WithBuffer([&](HDC buffer) {
        const RECT all{0, 0, c.width, c.height};
        // The brush is passed to FillRect and never selected, so clearing the picture leaves the
        // buffer's pen, brush and font as the resize left them.
        FillRect(buffer, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    });
    DrawLine(20, 20, 300, 20);
    DrawRectangle(20, 40, 200, 120);
    WriteText(20, 140, "Graph");
    // The same line, rectangle and text in plain GDI, with nothing selected or set first. A pen,
    // brush or font that survived the resize, such as the dashed red pen, would make the pictures
    // differ.
    MoveToEx(reference.dc(), 20, 20, nullptr);
    LineTo(reference.dc(), 300, 20);
    Rectangle(reference.dc(), 20, 40, 200, 120);
    TextOutA(reference.dc(), 20, 140, "Graph", 5);
    EXPECT_TRUE(BufferMatches(reference.dc()));
}

// The case's name becomes part of the test's name, where GoogleTest allows letters, digits and
// underscores; a new case needs a unique name without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, BufferAfterResize, ::testing::ValuesIn(resizeCases),
                         [](const auto& info) { return std::string(info.param.name); });
// A zero-size buffer has no pixels to draw into.
INSTANTIATE_TEST_SUITE_P(Cases, PictureAfterResize,
                         ::testing::Values(resizeCases[0], resizeCases[1]),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReplacementCase {
    const char* name;
    void (*replace)();
};

void PrintTo(const ReplacementCase& c, std::ostream* out) {
    *out << c.name;
}

// Lambdas without captures convert to the plain function pointer. They return nothing, which the
// ASSERT in the first one needs.
const ReplacementCase replacementCases[] = {
    {"Resize", [] { ASSERT_TRUE(SendSize(700, 500)); }},
    {"ProgramEnd", [] { GraphStop(); }},
    {"CloseFromOutside",
     [] {
         // Posting returns at once, so the wait for the thread's end is what lets the release
         // finish before the test looks at the handles. After 5 seconds it gives up, and the
         // checks that follow report what is still alive.
         PostMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
         WaitForSingleObject(GraphState.ThreadHandle, 5000);
     }},
};

class ReplacedBuffer : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(ReplacedBuffer, TakesItsSelectedObjectsWithIt) {
    // Selects a pen, brush and font of the program's own. Stock objects are not deleted with a
    // buffer, so with them the test would have nothing to observe.
    SetPenColor(0x0000FF);
    SetBrushColor(0xFF0000);
    SelectFont("Arial", 30, FW_BOLD, false, false, false, 0);
    struct Owned {
        const char* name;
        HGDIOBJ handle;
    } owned[5]{};
    {
        // The guard ends with this block, before the replacement. Holding it across a call that
        // waits for the window thread could leave each waiting for the other.
        BufferGuard guard;
        const HDC buffer = GraphState.BufferDC;
        ASSERT_NE(buffer, nullptr);
        owned[0] = {"device context", buffer};
        owned[1] = {"bitmap", GetCurrentObject(buffer, OBJ_BITMAP)};
        owned[2] = {"pen", GetCurrentObject(buffer, OBJ_PEN)};
        owned[3] = {"brush", GetCurrentObject(buffer, OBJ_BRUSH)};
        owned[4] = {"font", GetCurrentObject(buffer, OBJ_FONT)};
    }
    // Confirms the precondition: a stock handle among the five would stay valid after the
    // replacement and be reported wrongly as outliving its buffer.
    for (const HGDIOBJ stock :
         {GetStockObject(BLACK_PEN), GetStockObject(WHITE_BRUSH), GetStockObject(SYSTEM_FONT)}) {
        for (const Owned& object : owned)
            ASSERT_NE(object.handle, stock) << object.name << " is still the stock object";
    }

    ASSERT_NO_FATAL_FAILURE(GetParam().replace());

    // GetObjectType gives 0 for a handle that no longer names an object, so the handles can be
    // asked about after their deletion.
    for (const Owned& object : owned)
        EXPECT_EQ(GetObjectType(object.handle), 0u) << object.name << " outlived its buffer";
    // The opposite mistake would be to lose the stock objects along with the buffer; other device
    // contexts use them too.
    for (const int stock : {BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT})
        EXPECT_NE(GetObjectType(GetStockObject(stock)), 0u) << "stock object " << stock;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplacedBuffer, ::testing::ValuesIn(replacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Drawing on the program's thread while the window thread rebuilds and paints
// the buffer: a pixel drawn must be in the buffer when the call returns, never
// lost to a buffer that was being copied or deleted at that moment.
TEST(BufferLock, DrawingWhileTheBufferIsRebuiltIsNeverLost) {
    // Read once before the thread starts, so the resizer does not touch GraphState while the
    // window thread is working.
    const HWND window = GraphState.WindowHandle;
    std::atomic<bool> drawing{true};
    std::atomic<int> rebuilds{0};
    std::thread resizer([&] {
        // Ends when drawing turns false, when a message fails or after 100000 rounds. Even rounds
        // ask for 640 x 480 and odd ones for 700 x 500.
        for (int i = 0; drawing && i < 100000; ++i) {
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutA(window, WM_SIZE, SIZE_RESTORED,
                                     i % 2 ? MAKELPARAM(700, 500) : MAKELPARAM(640, 480),
                                     SMTO_NORMAL, 5000, &result) ||
                !SendMessageTimeoutA(window, WM_PAINT, 0, 0, SMTO_NORMAL, 5000, &result))
                break;
            // Counted only after both the size and the paint message were handled, so each count
            // stands for a complete round.
            ++rebuilds;
        }
    });
    // Draw until enough rebuilds have overlapped the drawing, within a bound.
    const DWORD deadline = GetTickCount() + 20000;
    // The signed difference stays right when the tick count wraps: with a deadline of 0x10 and a
    // present count of 0xFFFFFFF0 it is 32, still time left. Waiting for the first rebuild keeps
    // the drawing from finishing before the resizer has begun.
    while (rebuilds == 0 && static_cast<LONG>(deadline - GetTickCount()) > 0)
        Sleep(1);
    int drawn = 0, lost = 0;
    // Both totals must be reached, 300 rebuilds and 5000 pixels, unless the 20 seconds run out
    // first.
    while ((rebuilds < 300 || drawn < 5000) && static_cast<LONG>(deadline - GetTickCount()) > 0) {
        // Each point lies inside both buffer sizes, so no resize may cut it off. Points repeat
        // after 1920 draws, and by then the low byte of the count has moved by 128, so the colour
        // left from the previous visit cannot pass for the new one.
        const int x = (drawn * 13) % 640, y = (drawn * 7) % 480;
        const COLORREF colour = RGB(drawn & 0xFF, (drawn >> 8) & 0xFF, 0x80);
        DrawPixel(x, y, colour);
        // Drawing and reading are separate calls, so a rebuild may fall between them; the pixel
        // must then have been copied into the new buffer.
        lost += BufferPixel(x, y) != colour;
        ++drawn;
    }
    // Taken before the resizer is told to stop, so rebuilds that finish after the last pixel are
    // not counted as overlapping.
    const int during = rebuilds;
    drawing = false;
    // A std::thread must be joined before it is destroyed, and the resizer uses this function's
    // local variables until it ends.
    resizer.join();
    EXPECT_EQ(lost, 0) << "of " << drawn << " pixels, during " << during << " rebuilds";
    EXPECT_GE(during, 300) << "too few rebuilds overlapped the drawing";
}

// Several threads fighting for the lock, each holding it for a moment: every
// increment made under it counts, and no waiter sleeps through its turn (a
// lost wake would hang here until the test's time-out).
TEST(BufferLock, ContendedHoldersExcludeEachOtherAndAllWake) {
    constexpr int Threads = 4;
    constexpr int Rounds = 20000;
    long long counter = 0;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i) {
                BufferGuard guard;
                // fetch_add gives the value before the addition, so anything but 0 means that
                // another thread is inside the lock at the same time.
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                // The counter is deliberately not atomic: reading and writing are separate steps
                // that only the guard keeps together. Two threads that both read 7 would both
                // write 8, and the total would come out one short.
                const long long seen = counter;
                // Yields the processor while holding the lock, in rounds 0, 64, 128 and so on,
                // which gives the other threads a chance to run into a held lock.
                if (i % 64 == 0)
                    SwitchToThread();
                counter = seen + 1;
                // Must come before the guard is released at the end of the round, or the next
                // holder could find the count still at 1.
                inside.fetch_sub(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0);
    // The product is 80000: four threads of 20000 rounds, each adding one.
    EXPECT_EQ(counter, static_cast<long long>(Threads) * Rounds);
    // With all threads joined no guard is left, so the lock must be back at 0.
    EXPECT_EQ(GraphState.BufferLock, 0);
}

} // namespace
