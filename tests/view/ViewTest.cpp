// The canvas and the view, with the window hidden: which size messages keep
// the buffer, the zoom and size operations and what they refuse, the factor
// and centring rules, the title and the DPI rule.
#include "BackBuffer.h"
#include "Dpi.h"
#include "RealInput.h"
#include "ScaledPaint.h"
#include "TestSupport.h"
#include "View.h"
#include "Window.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using graphtest::BufferPixels;
using graphtest::BufferSize;

// A COLORREF holds red in its lowest byte, so this is red and not blue.
constexpr COLORREF Red = 0x0000FF;

RECT ClientRect() {
    RECT client{};
    GetClientRect(GraphState.WindowHandle, &client);
    return client;
}

SIZE ClientSize() {
    const RECT client = ClientRect();
    return SIZE{client.right - client.left, client.bottom - client.top};
}

// The client area in screen coordinates.
RECT ClientScreenRect() {
    RECT client = ClientRect();
    // A RECT is passed as its two corner points, hence the count of 2. The null target window
    // stands for the screen.
    MapWindowPoints(GraphState.WindowHandle, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

RECT WindowRect() {
    RECT frame{};
    GetWindowRect(GraphState.WindowHandle, &frame);
    return frame;
}

// The work area leaves out the taskbar, unlike the full monitor rectangle of MonitorRect. cbSize
// must be set before the call, or GetMonitorInfoA refuses the structure.
RECT WorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoA(MonitorFromWindow(GraphState.WindowHandle, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

RECT MonitorRect() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoA(MonitorFromWindow(GraphState.WindowHandle, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcMonitor;
}

::testing::AssertionResult SameRect(const RECT& a, const RECT& b) {
    if (EqualRect(&a, &b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom << ") vs ("
           << b.left << "," << b.top << "," << b.right << "," << b.bottom << ")";
}

::testing::AssertionResult HasSize(SIZE size, int width, int height) {
    if (size.cx == width && size.cy == height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << size.cx << " x " << size.cy << ", not " << width << " x " << height;
}

// Where the work-area rule puts a width x height client area on this monitor.
RECT Placed(int width, int height) {
    // The result is dereferenced unchecked, so callers may pass only sizes that fit the work area.
    return *WindowPlacement(WorkArea(), width, height);
}

// A picture with a pixel of its own everywhere, and a red pen that a rebuild would lose.
std::vector<std::uint32_t> DrawPicture() {
    std::vector<GraphColor> pattern(640 * 480);
    // The colour depends on both column and row, so a shifted or partly lost picture no longer
    // matches. The row length of 640 fits only the starting canvas, so tests draw this before they
    // change the canvas's size.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<GraphColor>((i % 640 * 0x0301) ^ (i / 640 * 0x010005));
    DrawPixels(0, 0, 640, pattern);
    SetPenColor(Red);
    // Returns what the canvas really holds, not the pattern, so later comparisons start from the
    // buffer's own pixels.
    return BufferPixels();
}

COLORREF PenColour() {
    // The guard is taken before BufferDC is read and lasts through the pen query, since the
    // window's thread can replace the buffer when a size message arrives.
    BufferGuard guard;
    LOGPEN pen{};
    GetObjectA(GetCurrentObject(GraphState.BufferDC, OBJ_PEN), sizeof(pen), &pen);
    return pen.lopnColor;
}

// The handle serves as the buffer's identity: tests compare it before and after a step to see
// whether the canvas was rebuilt. The guard ends on return, so the handle is not meant for
// drawing.
HDC Buffer() {
    BufferGuard guard;
    return GraphState.BufferDC;
}

::testing::AssertionResult SendSize(WPARAM kind, int width, int height) {
    DWORD_PTR result = 0;
    // Sends the message without resizing the window, so the client area keeps its real size. The
    // call returns once the message is handled, which lets the caller inspect the buffer at once,
    // and five seconds without an answer fail the test instead of hanging it. Each side travels in
    // 16 bits, so 65535 is the largest.
    if (SendMessageTimeoutA(GraphState.WindowHandle, WM_SIZE, kind, MAKELPARAM(width, height),
                            SMTO_NORMAL, 5000, &result))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window thread did not handle WM_SIZE";
}

// --- Which size messages keep the canvas ---

struct SizeStep {
    WPARAM kind;
    int width;
    int height;
    bool keeps; // the same buffer, picture and pen afterwards
};

struct SizeSequence {
    const char* name;
    std::vector<SizeStep> steps;
};

void PrintTo(const SizeSequence& c, std::ostream* out) {
    *out << c.name;
}

class SizeMessages : public ::testing::TestWithParam<SizeSequence> {};

TEST_P(SizeMessages, KeepTheCanvasOrRebuildIt) {
    // The picture is drawn once, before the first step, so a step that keeps the canvas is
    // compared with the original. A rebuilding step therefore has to be the last in its sequence.
    const std::vector<std::uint32_t> picture = DrawPicture();
    int step = 0;
    for (const SizeStep& s : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        // Read anew for each step, so a replacement is charged to the step that caused it.
        const HDC before = Buffer();
        ASSERT_TRUE(SendSize(s.kind, s.width, s.height));
        if (s.keeps) {
            EXPECT_EQ(Buffer(), before) << "the buffer was replaced";
            EXPECT_EQ(GraphWidth(), 640);
            EXPECT_EQ(GraphHeight(), 480);
            EXPECT_EQ(PenColour(), Red);
            EXPECT_TRUE(graphtest::SamePixels(BufferPixels(), picture, 640));
        } else {
            EXPECT_NE(Buffer(), before) << "the buffer was kept";
            EXPECT_EQ(GraphWidth(), s.width);
            EXPECT_EQ(GraphHeight(), s.height);
            // A zero size gets the platform's minimal bitmap; the canvas is still 0 x 0.
            if (s.width > 0 && s.height > 0) {
                EXPECT_TRUE(HasSize(BufferSize(), s.width, s.height));
            }
            EXPECT_EQ(PenColour(), 0u) << "a rebuilt buffer starts with the black pen";
        }
    }
}

// The same message can have two outcomes. After a minimize, a restore to 640 x 480 keeps the
// buffer, but that allowance is used up once: a second such message rebuilds it, as does one with
// no minimize before it. Where a new buffer cannot be made, keeps is true because the old one
// stays in use.
const SizeSequence sizeSequences[] = {
    {"MinimizeAndRestoreKeepIt", {{SIZE_MINIMIZED, 0, 0, true}, {SIZE_RESTORED, 640, 480, true}}},
    {"ASecondMinimizeKeepsItToo",
     {{SIZE_MINIMIZED, 0, 0, true}, {SIZE_MINIMIZED, 0, 0, true}, {SIZE_RESTORED, 640, 480, true}}},
    {"ARestoreToAnotherSizeRebuilds",
     {{SIZE_MINIMIZED, 0, 0, true}, {SIZE_RESTORED, 700, 500, false}}},
    {"OnlyTheFirstSameSizeAfterAMinimizeKeepsIt",
     {{SIZE_MINIMIZED, 0, 0, true},
      {SIZE_RESTORED, 640, 480, true},
      {SIZE_RESTORED, 640, 480, false}}},
    {"ASameSizeMessageFromElsewhereRebuilds", {{SIZE_RESTORED, 640, 480, false}}},
    {"AZeroSizeMessageFromElsewhereRebuilds", {{SIZE_RESTORED, 0, 0, false}}},
    {"ABufferThatCannotBeMadeKeepsTheOldOne", {{SIZE_RESTORED, 65535, 65535, true}}},
    // 1.6 GB: more than a 32-bit process can have; 64-bit Wine makes it.
    {"A20000SquareCanvasFailsIn32BitsAndKeepsTheOld",
     {{SIZE_RESTORED, 20000, 20000, sizeof(void*) == 4}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SizeMessages, ::testing::ValuesIn(sizeSequences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, SizeIsTheBuffersNotTheClientAreas) {
    // The message alone makes the canvas 700 x 500 while the window stays as it was. Pixel (699,
    // 499) then lies outside the client area but inside the buffer and must be readable, while
    // column 700 is the first one beyond it.
    ASSERT_TRUE(SendSize(SIZE_RESTORED, 700, 500));
    EXPECT_TRUE(HasSize(ClientSize(), 640, 480));
    EXPECT_EQ(GraphWidth(), 700);
    EXPECT_EQ(GraphHeight(), 500);
    EXPECT_EQ(ReadPixel(699, 499) == GraphNoColor, false) << "reads stop at the client size";
    EXPECT_EQ(ReadPixel(700, 0), GraphNoColor);
}

// --- The factor and the mapping, pure ---

struct FitCase {
    bool scaled;
    int canvasWidth, canvasHeight, clientWidth, clientHeight;
    ViewPlacement expected;
};

// The factor is the smaller of the two whole quotients, held between 1 and 8, and the rest is
// split evenly. For 640 x 480 in 1920 x 1080 the quotients are 3 and 2, so the factor is 2 and the
// margins are (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60. A canvas larger than the client
// gets margins of 0, not negative ones, and an empty canvas gets factor 1.
TEST(FitView, LargestWholeFactorCentred) {
    const FitCase cases[] = {
        {false, 640, 480, 1280, 960, {1, 0, 0}}, // unscaled: always the top-left
        {true, 640, 480, 640, 480, {1, 0, 0}},       {true, 640, 480, 1280, 960, {2, 0, 0}},
        {true, 640, 480, 1920, 1080, {2, 320, 60}},  // the scaled full screen here
        {true, 640, 480, 1919, 1079, {2, 319, 59}},  // odd margins round down
        {true, 640, 480, 1279, 960, {1, 319, 240}},  // one pixel short of 2
        {true, 1920, 1080, 1280, 1024, {1, 0, 0}},   // larger than the client: its top-left part
        {true, 100, 100, 1920, 1080, {8, 560, 140}}, // never above 8
        {true, 0, 0, 1920, 1080, {1, 0, 0}},
    };
    for (const FitCase& c : cases) {
        const ViewPlacement view =
            FitView(c.scaled, c.canvasWidth, c.canvasHeight, c.clientWidth, c.clientHeight);
        EXPECT_EQ(view.Factor, c.expected.Factor) << c.canvasWidth << " in " << c.clientWidth;
        EXPECT_EQ(view.Left, c.expected.Left) << c.canvasWidth << " in " << c.clientWidth;
        EXPECT_EQ(view.Top, c.expected.Top) << c.canvasHeight << " in " << c.clientHeight;
    }
}

// Division has to round down, not towards zero. Client x 319 is one left of the canvas: -1 / 2 cut
// towards zero would give column 0 and turn the border into canvas, whereas the floor gives -1.
// Positions past the far edge are not clamped either, so 1600 becomes 640.
TEST(ToCanvas, FloorOfTheOffsetPositionOverTheFactor) {
    const ViewPlacement view{2, 320, 60};
    const struct {
        GraphPoint client, canvas;
    } cases[] = {
        {{320, 60}, {0, 0}},        {{321, 61}, {0, 0}},        {{322, 63}, {1, 1}},
        {{1599, 1019}, {639, 479}}, {{1600, 1020}, {640, 480}}, {{319, 59}, {-1, -1}},
        {{318, 58}, {-1, -1}},      {{317, 57}, {-2, -2}},      {{0, 0}, {-160, -30}},
    };
    for (const auto& c : cases) {
        const GraphPoint p = ToCanvas(view, c.client);
        EXPECT_EQ(p.X, c.canvas.X) << "client x " << c.client.X;
        EXPECT_EQ(p.Y, c.canvas.Y) << "client y " << c.client.Y;
    }
    const GraphPoint same = ToCanvas(ViewPlacement{1, 0, 0}, GraphPoint{-5, 7});
    EXPECT_EQ(same.X, -5);
    EXPECT_EQ(same.Y, 7);
}

// The quotient by 96 is rounded: 143 / 96 is just under 1.5 and gives 1, 144 gives 2, and 240 / 96
// = 2.5 goes up to 3. The result never drops below 1, even for a DPI of 0.
TEST(ZoomForDpi, NearestWholeFactorHalvesUp) {
    const struct {
        int dpi, zoom;
    } cases[] = {{96, 1},  {120, 1}, {143, 1}, {144, 2}, {168, 2},
                 {192, 2}, {240, 3}, {288, 3}, {48, 1},  {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ZoomForDpi(c.dpi), c.zoom) << c.dpi << " DPI";
}

// --- Zoom ---

TEST(Zoom, StartsAt1AtThisDisplaysScale) {
    ASSERT_EQ(SystemDpi(), 96) << "these cases are for a 96-DPI display";
    EXPECT_EQ(GraphZoom(), 1);
    EXPECT_TRUE(HasSize(ClientSize(), 640, 480));
}

TEST(Zoom, Factor2ScalesTheViewAndKeepsTheCanvas) {
    const std::vector<std::uint32_t> picture = DrawPicture();
    // An unchanged handle proves that zooming enlarges only the window and leaves the buffer in
    // place. The pen and the pixels are checked as well, since a rebuild would reset them.
    const HDC buffer = Buffer();
    ASSERT_TRUE(SetZoom(2));
    EXPECT_EQ(GraphZoom(), 2);
    EXPECT_TRUE(SameRect(ClientScreenRect(), Placed(1280, 960)));
    EXPECT_EQ(GraphWidth(), 640);
    EXPECT_EQ(GraphHeight(), 480);
    EXPECT_EQ(Buffer(), buffer);
    EXPECT_EQ(PenColour(), Red);
    EXPECT_TRUE(graphtest::SamePixels(BufferPixels(), picture, 640));

    // A size message from elsewhere refits the view and keeps the canvas.
    ASSERT_TRUE(SendSize(SIZE_RESTORED, 1920, 1080));
    EXPECT_EQ(Buffer(), buffer);
    EXPECT_EQ(GraphWidth(), 640);

    // The message before told the view of a 1920 x 1080 client area. Going back to 1 must still
    // place the window for the 640 x 480 canvas.
    ASSERT_TRUE(SetZoom(1));
    EXPECT_EQ(GraphZoom(), 1);
    EXPECT_TRUE(SameRect(ClientScreenRect(), Placed(640, 480)));
    EXPECT_EQ(Buffer(), buffer);
    EXPECT_EQ(PenColour(), Red);
    EXPECT_TRUE(graphtest::SamePixels(BufferPixels(), picture, 640));
}

// The factors fail for different reasons: 0 and -1 are no enlargement at all, while 3 is a usable
// factor that this screen has no room for. The starting state is recorded once, which works
// because no refusal may alter it for the next factor.
TEST(Zoom, RefusedFactorsChangeNothing) {
    const std::vector<std::uint32_t> picture = DrawPicture();
    const RECT before = WindowRect();
    // 3 x 480 = 1440 rows do not fit 1080.
    for (const int factor : {9, 0, -1, 3, 100}) {
        EXPECT_FALSE(SetZoom(factor)) << factor;
        EXPECT_EQ(GraphZoom(), 1) << factor;
        EXPECT_TRUE(SameRect(WindowRect(), before)) << factor;
        EXPECT_TRUE(graphtest::SamePixels(BufferPixels(), picture, 640)) << factor;
        EXPECT_EQ(PenColour(), Red) << factor;
    }
}

TEST(Zoom, NoWindowNoZoom) {
    SendMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
    // The close must have taken effect before the current window is cleared and the calls are
    // tried. From then on the getters answer 0 and the setters false.
    ASSERT_TRUE(graphtest::Becomes([] { return !GraphOpen(); }));
    SetCurrentWindow(nullptr);
    EXPECT_EQ(GraphZoom(), 0);
    EXPECT_FALSE(SetZoom(1));
    EXPECT_FALSE(SetScaledFullScreen(true));
    EXPECT_FALSE(SetGraphSize(640, 480));
    EXPECT_EQ(GraphWidth(), 0);
}

// --- The canvas's size ---

TEST(GraphSize, GivesAnyCanvasAtZoom1) {
    ASSERT_TRUE(SetZoom(2));
    ASSERT_TRUE(SetGraphSize(800, 600));
    EXPECT_EQ(GraphZoom(), 1);
    EXPECT_EQ(GraphWidth(), 800);
    EXPECT_EQ(GraphHeight(), 600);
    EXPECT_TRUE(HasSize(BufferSize(), 800, 600));
    EXPECT_TRUE(SameRect(ClientScreenRect(), Placed(800, 600)));
}

// At zoom 2 the client area already measures 1280 x 960, so resizing the window to that size
// brings no size message. The canvas must be rebuilt without one, which the changed handle shows.
TEST(GraphSize, RebuildsEvenWhenTheClientAreaHasTheSizeAlready) {
    ASSERT_TRUE(SetZoom(2));
    const HDC buffer = Buffer();
    ASSERT_TRUE(SetGraphSize(1280, 960));
    EXPECT_NE(Buffer(), buffer);
    EXPECT_EQ(GraphWidth(), 1280);
    EXPECT_EQ(GraphZoom(), 1);
}

// CoverScreen makes the canvas as wide as the screen. The following SetGraphSize has to undo the
// covering window too, not just the canvas, and put the client area back where the work-area rule
// wants it.
TEST(GraphSize, BringsBackTheWindowAfterCoverScreen) {
    ASSERT_TRUE(SetZoom(2));
    ASSERT_TRUE(CoverScreen());
    EXPECT_EQ(GraphZoom(), 1) << "CoverScreen returns to zoom 1";
    EXPECT_EQ(GraphWidth(), GetSystemMetrics(SM_CXSCREEN));
    ASSERT_TRUE(SetGraphSize(640, 480));
    EXPECT_TRUE(HasSize(ClientSize(), 640, 480));
    EXPECT_TRUE(SameRect(ClientScreenRect(), Placed(640, 480)));
    EXPECT_EQ(GraphWidth(), 640);
}

TEST(GraphSize, RefusesSidesOutside1To16384) {
    const HDC buffer = Buffer();
    const RECT before = WindowRect();
    // Both limits are crossed by one on each side. A 16385 x 480 canvas would need only about 31
    // MB, so it is the side that is refused, not the memory.
    const int sizes[][2] = {{0, 480}, {640, 0}, {-1, 480}, {16385, 480}, {640, 16385}};
    for (const auto& size : sizes) {
        EXPECT_FALSE(SetGraphSize(size[0], size[1])) << size[0] << " x " << size[1];
        EXPECT_EQ(Buffer(), buffer);
        EXPECT_TRUE(SameRect(WindowRect(), before));
    }
}

// A false SetGraphSize changes nothing: a canvas too large for this process,
// asked for from each view, leaves the window, the view and the DPI rule.
struct RefusedSizeCase {
    const char* name;
    // Brings the window into the view from which the oversized canvas is requested, and returns
    // false if that did not work.
    std::function<bool()> view;
};

void PrintTo(const RefusedSizeCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedSize : public ::testing::TestWithParam<RefusedSizeCase> {};

TEST_P(RefusedSize, LeavesTheWindowTheViewAndTheDpiRule) {
    ASSERT_TRUE(GetParam().view());
    // Drawing and recording come after the view change, so the comparison is with the state just
    // before the refused call. The DPI rule is read, not assumed, because an explicit zoom has
    // already switched it off.
    const std::vector<std::uint32_t> picture = DrawPicture();
    const RECT window = WindowRect();
    const int zoom = GraphZoom();
    const bool fullScreen = ViewState.FullScreen.load();
    const bool dpiRule = ViewState.DpiRule.load();
    // These sides are within the limit, so the refusal has to come from the memory: 16384 x 16384
    // pixels of four bytes are 1 GiB. Where that much can be had, there is no refusal to examine
    // and the case is skipped.
    if (SetGraphSize(16384, 16384))
        GTEST_SKIP() << "this process makes a 16384 x 16384 canvas";
    EXPECT_TRUE(SameRect(WindowRect(), window));
    EXPECT_EQ(GraphZoom(), zoom);
    EXPECT_EQ(ViewState.FullScreen.load(), fullScreen);
    EXPECT_EQ(ViewState.DpiRule.load(), dpiRule);
    EXPECT_TRUE(HasSize(BufferSize(), 640, 480));
    EXPECT_TRUE(graphtest::SamePixels(BufferPixels(), picture, 640));
    EXPECT_EQ(PenColour(), Red);
}

const RefusedSizeCase refusedSizeCases[] = {
    {"AtTheStartWithTheDpiRule", [] { return true; }},
    {"AtZoom2", [] { return SetZoom(2); }},
    {"InTheScaledFullScreen", [] { return SetScaledFullScreen(true); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSize, ::testing::ValuesIn(refusedSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A zoom against a resize from another thread ---

// The view's state, the client area and the canvas agree: unscaled, the
// client area is the canvas; scaled, the placement is the fit of the canvas
// in the client area.
::testing::AssertionResult ViewAgrees() {
    // Every message sent before this one has been handled.
    SendMessageW(GraphState.WindowHandle, WM_NULL, 0, 0);
    // The values are read one after another, so they belong together only while nobody else
    // changes the window. ZoomRace joins its other thread before it asks.
    const SIZE client = ClientSize();
    const SIZE canvas = BufferSize();
    const bool scaled = ViewState.Scaled.load();
    const ViewPlacement view = CurrentView();
    const ViewPlacement fit = FitView(scaled, canvas.cx, canvas.cy, client.cx, client.cy);
    // FitView answers {1, 0, 0} for an unscaled view whatever the sizes, so the equality of client
    // area and canvas needs its own test there. In a scaled view the two may differ, and the
    // placement decides.
    if ((scaled || (client.cx == canvas.cx && client.cy == canvas.cy)) &&
        view.Factor == fit.Factor && view.Left == fit.Left && view.Top == fit.Top)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "client " << client.cx << " x " << client.cy << ", canvas " << canvas.cx << " x "
           << canvas.cy << (scaled ? ", scaled" : "") << ", factor " << view.Factor << " at "
           << view.Left << ", " << view.Top;
}

// Spins instead of sleeping, because a sleep is too coarse for steps of 20 microseconds.
// Multiplying both sides avoids a rounded division: at 10 million ticks a second, 20 microseconds
// end after 200 ticks. A wait of 0 returns after one reading.
void SpinFor(int microseconds) {
    LARGE_INTEGER frequency{}, start{}, now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    do {
        QueryPerformanceCounter(&now);
    } while ((now.QuadPart - start.QuadPart) * 1000000 < frequency.QuadPart * microseconds);
}

struct RaceForm {
    const char* name;
    int zoom;
};

void PrintTo(const RaceForm& c, std::ostream* out) {
    *out << c.name;
}

class ZoomRace : public ::testing::TestWithParam<RaceForm> {};

TEST_P(ZoomRace, ViewClientAreaAndCanvasAgreeAfterEveryRun) {
    constexpr int Runs = 2000;
    const HWND window = GraphState.WindowHandle;
    const int zoom = GetParam().zoom;
    for (int run = 0; run < Runs; ++run) {
        // Each run starts again from a fresh 640 x 480 canvas at zoom 1, whatever the run before
        // left behind.
        ASSERT_TRUE(SetGraphSize(640, 480));
        // Both threads add one and wait for 2, so they set off together and the time needed to
        // start a thread does not count towards the delay.
        std::atomic<int> ready{0};
        // The other thread resizes the window from outside, as another
        // program would, from the moment the zoom starts to 2 ms later.
        std::thread outside([&] {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            // The delay grows by 20 microseconds a run, from 0 to 1980, and then starts over, so
            // the 2000 runs try each of the 100 delays 20 times.
            SpinFor(run % 100 * 20);
            SetWindowPos(window, nullptr, 0, 0, 738, 527,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        // The result is kept and checked only after the join. A failing ASSERT_TRUE leaves the
        // function, and destroying a thread that has not been joined would end the whole process.
        const bool zoomed = SetZoom(zoom);
        outside.join();
        ASSERT_TRUE(ViewAgrees()) << "run " << run;
        EXPECT_TRUE(zoomed) << "run " << run;
        // Either the zoom came first, and the resize refitted its view or,
        // unscaled, rebuilt the canvas; or the resize came first, and the
        // zoom scaled the canvas it had made.
        const SIZE client = ClientSize();
        const SIZE canvas = BufferSize();
        // For zoom 2, the zoom coming first leaves the 640 x 480 canvas in a 738 x 527 client
        // area, where only factor 1 fits, so GraphZoom is not compared here. The resize coming
        // first leaves a 738 x 527 canvas in a client area of 1476 x 1054. At zoom 1 both orders
        // end in the same sizes.
        const bool zoomFirst = zoom > 1 ? HasSize(canvas, 640, 480) && HasSize(client, 738, 527)
                                        : HasSize(canvas, 738, 527) && HasSize(client, 738, 527);
        const bool resizeFirst = HasSize(canvas, 738, 527) &&
                                 HasSize(client, 738 * zoom, 527 * zoom) && GraphZoom() == zoom;
        ASSERT_TRUE(zoomFirst || resizeFirst)
            << "run " << run << ": client " << client.cx << " x " << client.cy << ", canvas "
            << canvas.cx << " x " << canvas.cy << ", zoom " << GraphZoom();
    }
}

const RaceForm raceForms[] = {
    {"Zoom2", 2},
    {"Zoom1AtZoom1", 1},
};

INSTANTIATE_TEST_SUITE_P(Forms, ZoomRace, ::testing::ValuesIn(raceForms),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The scaled full screen ---

TEST(ScaledFullScreen, CoversTheMonitorAndGoesBackExactly) {
    const std::vector<std::uint32_t> picture = DrawPicture();
    const HDC buffer = Buffer();
    const RECT before = WindowRect();
    // Asking for the state already in force succeeds and moves nothing.
    EXPECT_TRUE(SetScaledFullScreen(false)) << "the state in force";
    EXPECT_TRUE(SameRect(WindowRect(), before));
    ASSERT_TRUE(SetScaledFullScreen(true));
    EXPECT_TRUE(SameRect(WindowRect(), MonitorRect()));
    const RECT monitor = MonitorRect();
    // On a 1920 x 1080 monitor the quotients are 3 and 2, so 2 is expected. The later max covers a
    // monitor smaller than the canvas, where the quotient would be 0.
    const int expected =
        std::min((monitor.right - monitor.left) / 640, (monitor.bottom - monitor.top) / 480);
    EXPECT_EQ(GraphZoom(), std::max(expected, 1));
    EXPECT_EQ(GraphWidth(), 640);
    EXPECT_EQ(Buffer(), buffer);
    EXPECT_TRUE(SetScaledFullScreen(true)) << "the state in force";
    EXPECT_FALSE(SetZoom(1)) << "no zoom during the scaled full screen";
    ASSERT_TRUE(SetScaledFullScreen(false));
    EXPECT_TRUE(SameRect(WindowRect(), before));
    EXPECT_EQ(GraphZoom(), 1);
    EXPECT_EQ(Buffer(), buffer);
    EXPECT_EQ(PenColour(), Red);
    EXPECT_TRUE(graphtest::SamePixels(BufferPixels(), picture, 640));
}

TEST(ScaledFullScreen, GoesBackToTheZoomBefore) {
    ASSERT_TRUE(SetZoom(2));
    const RECT before = WindowRect();
    ASSERT_TRUE(SetScaledFullScreen(true));
    ASSERT_TRUE(SetScaledFullScreen(false));
    EXPECT_TRUE(SameRect(WindowRect(), before));
    EXPECT_EQ(GraphZoom(), 2);
}

// CloseGraph leaves the window itself in existence, so its rectangle can still be compared.
// Switching the full screen off afterwards is then a request for the state in force, which
// succeeds.
TEST(ScaledFullScreen, CloseGraphLeavesIt) {
    const RECT before = WindowRect();
    ASSERT_TRUE(SetScaledFullScreen(true));
    EXPECT_TRUE(CloseGraph());
    EXPECT_TRUE(SameRect(WindowRect(), before));
    EXPECT_EQ(GraphZoom(), 1);
    EXPECT_TRUE(SetScaledFullScreen(false)) << "already left";
}

// --- Title and pointer ---

std::wstring Title() {
    // GetWindowTextW copies at most 255 characters and a terminator, so a longer title would read
    // back cut.
    wchar_t text[256]{};
    GetWindowTextW(GraphState.WindowHandle, text, 256);
    return text;
}

TEST(Title, ReadsBackAsSet) {
    EXPECT_EQ(Title(), L"Graph");
    SetGraphTitle("Space game");
    EXPECT_EQ(Title(), L"Space game");
    // The length of 8 takes in the zero character and what follows it, yet the title has to end at
    // the zero.
    SetGraphTitle(std::string_view("cut\0here", 8));
    EXPECT_EQ(Title(), L"cut");
    // The characters need two, three and four bytes in UTF-8, and the last one becomes a surrogate
    // pair in the window's UTF-16 text.
    SetGraphTitle(u8"Zeichen \u0436 \u65E5 \U0001F600");
    EXPECT_EQ(Title(), L"Zeichen \u0436 \u65E5 \U0001F600");
    SetGraphTitle(u8"");
    EXPECT_EQ(Title(), L"");
}

// --- DPI ---

::testing::AssertionResult SendDpiChange(int dpi) {
    // The suggested rectangle is the window's present one, so a changed size afterwards comes from
    // the zoom rule and not from the suggestion. The message carries the DPI twice, once for each
    // axis.
    RECT suggested = WindowRect();
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(GraphState.WindowHandle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                            reinterpret_cast<LPARAM>(&suggested), SMTO_NORMAL, 5000, &result))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window thread did not handle WM_DPICHANGED";
}

POINT Centre(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(Dpi, AChangeOfScaleFollowsTheZoomRuleAroundTheCentre) {
    const std::vector<std::uint32_t> picture = DrawPicture();
    const HDC buffer = Buffer();
    const POINT centre = Centre(WindowRect());
    // The steps build on one another. 288 DPI asks for 3, but 1440 rows do not fit the screen, so
    // the zoom is 2. Going between 1 and 2 changes the window by 640 x 480, both even, so the
    // centre can stay on the very same pixel.
    const struct { int dpi, zoom; } steps[] = {{192, 2}, {144, 2}, {120, 1}, {288, 2}, {96, 1}};
    for (const auto& step : steps) {
        ASSERT_TRUE(SendDpiChange(step.dpi));
        EXPECT_EQ(GraphZoom(), step.zoom) << step.dpi << " DPI";
        EXPECT_TRUE(HasSize(ClientSize(), 640 * step.zoom, 480 * step.zoom)) << step.dpi << " DPI";
        const POINT now = Centre(WindowRect());
        EXPECT_EQ(now.x, centre.x) << step.dpi << " DPI";
        EXPECT_EQ(now.y, centre.y) << step.dpi << " DPI";
    }
    EXPECT_EQ(Buffer(), buffer);
    EXPECT_TRUE(graphtest::SamePixels(BufferPixels(), picture, 640));
}

TEST(Dpi, AnExplicitZoomOrSizeEndsTheRule) {
    const struct {
        const char* name;
        bool (*call)();
        SIZE client;
    } cases[] = {
        {"SetZoom", [] { return SetZoom(1); }, {640, 480}},
        // Small enough that the rule would zoom it to 2.
        {"SetGraphSize", [] { return SetGraphSize(320, 240); }, {320, 240}},
        {"CoverScreen", [] { return CoverScreen(); }, {1920, 1080}},
    };
    for (const auto& c : cases) {
        // The case before has ended the rule, so it is switched on again. Otherwise only the first
        // case would show that its own call ends it.
        ViewState.DpiRule.store(true);
        ASSERT_TRUE(c.call()) << c.name;
        EXPECT_FALSE(ViewState.DpiRule.load()) << c.name;
        ASSERT_TRUE(SendDpiChange(192)) << c.name;
        EXPECT_EQ(GraphZoom(), 1) << c.name;
        EXPECT_TRUE(HasSize(ClientSize(), c.client.cx, c.client.cy)) << c.name;
        // Tells the window of 96 DPI again, so the next case does not begin with the scale of this
        // one.
        ASSERT_TRUE(SendDpiChange(96)) << c.name;
    }
}

TEST(Dpi, At96TheBufferKeepsTheStockFont) {
    ASSERT_EQ(SystemDpi(), 96);
    BufferGuard guard;
    // Stock objects are shared handles, so equality shows that the buffer has the system's own
    // font selected and not a similar one made for it.
    EXPECT_EQ(GetCurrentObject(GraphState.BufferDC, OBJ_FONT), GetStockObject(SYSTEM_FONT));
}

} // namespace

namespace {

// --- The scaled paint against the platform's own scaling ---

TEST(ScaledPaint, IsStretchBltWithoutSmoothingPixelForPixel) {
    // Odd sides and unequal margins make swapped axes or offsets visible.
    constexpr int width = 37, height = 23, left = 5, top = 3;
    graphtest::ReferenceDC source(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(source.dc(), x, y, static_cast<COLORREF>((x * 0x0705 + y * 0x0B0300) ^ 0x5A));
    for (const int factor : {2, 3, 8}) {
        // The margin lies on both sides of the block, giving 84 x 52 at factor 2. Both pictures
        // start alike, so a pixel painted outside the block shows up in the comparison.
        const int wide = width * factor + 2 * left, tall = height * factor + 2 * top;
        graphtest::ReferenceDC expected(wide, tall, 0);
        graphtest::ReferenceDC actual(wide, tall, 0);
        // COLORONCOLOR does not blend, so at a whole factor StretchBlt repeats each source pixel
        // as a block, which is what PaintScaled has to match.
        SetStretchBltMode(expected.dc(), COLORONCOLOR);
        StretchBlt(expected.dc(), left, top, width * factor, height * factor, source.dc(), 0, 0,
                   width, height, SRCCOPY);
        // The pixels come from a temporary vector that lives only until this call is done, so
        // PaintScaled must have finished reading them when it returns.
        ASSERT_TRUE(PaintScaled(actual.dc(), graphtest::Pixels(source.dc()).data(), width, height,
                                factor, left, top));
        EXPECT_TRUE(graphtest::SamePixels(graphtest::Pixels(actual.dc()),
                                          graphtest::Pixels(expected.dc()),
                                          static_cast<std::size_t>(wide)))
            << "factor " << factor;
    }
}

} // namespace
