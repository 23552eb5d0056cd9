// The view on the screen: screenshots of the shown window at zoom 2 and in the
// scaled full screen, real mouse input mapped to canvas pixels, the hidden
// pointer, and a real minimize and restore from another process.
#include "RealInput.h"
#include "TestSupport.h"
#include "View.h"
#include "Window.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using graphtest::Becomes;
using graphtest::BufferPixels;
using graphtest::MoveTo;
using graphtest::Send;

constexpr int Width = 640, Height = 480;

RECT ClientScreenRect() {
    RECT client{};
    GetClientRect(GraphState.WindowHandle, &client);
    MapWindowPoints(GraphState.WindowHandle, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// What the screen shows in a rectangle, read from the screen's device context.
std::vector<std::uint32_t> ScreenPixels(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    graphtest::ReferenceDC copy(width, height);
    const HDC screen = GetDC(nullptr);
    BitBlt(copy.dc(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return graphtest::Pixels(copy.dc());
}

// The canvas scaled by factor with its top-left at (left, top) in a black
// picture of width x height.
std::vector<std::uint32_t> Scaled(const std::vector<std::uint32_t>& canvas, int factor, int left,
                                  int top, int width, int height) {
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < Height * factor; ++y)
        for (int x = 0; x < Width * factor; ++x)
            picture[static_cast<std::size_t>(y + top) * width + x + left] =
                canvas[static_cast<std::size_t>(y / factor) * Width + x / factor];
    return picture;
}

// A pixel of its own everywhere, so a shifted or smoothed block shows.
std::vector<std::uint32_t> DrawPattern() {
    std::vector<GraphColor> pattern(Width * Height);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<GraphColor>((i % Width * 0x0301) ^ (i / Width * 0x010005) ^
                                             (i * 0x9E3779B1u >> 8));
    DrawPixels(0, 0, Width, pattern);
    return BufferPixels();
}

::testing::AssertionResult ScreenShows(const RECT& area,
                                       const std::vector<std::uint32_t>& expected) {
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    Becomes([&] {
        last = graphtest::SamePixels(ScreenPixels(area), expected,
                                     static_cast<std::size_t>(area.right - area.left));
        return static_cast<bool>(last);
    });
    return last;
}

class ShownView : public ::testing::Test {
  protected:
    void SetUp() override { canvas_ = DrawPattern(); }
    void Show() {
        ASSERT_TRUE(ShowGraph());
        RefreshNow();
    }
    std::vector<std::uint32_t> canvas_;
};

TEST_F(ShownView, Zoom2ShowsEveryCanvasPixelAsA2x2Block) {
    ASSERT_TRUE(SetZoom(2));
    Show();
    const RECT client = ClientScreenRect();
    const RECT placed = *WindowPlacement(GraphState.WorkArea, 1280, 960);
    EXPECT_TRUE(EqualRect(&client, &placed));
    EXPECT_TRUE(ScreenShows(client, Scaled(canvas_, 2, 0, 0, 1280, 960)));
}

TEST_F(ShownView, Zoom3DoesNotFit1080RowsAndChangesNothing) {
    Show();
    const RECT client = ClientScreenRect();
    EXPECT_FALSE(SetZoom(3));
    RefreshNow();
    const RECT after = ClientScreenRect();
    EXPECT_TRUE(EqualRect(&client, &after));
    EXPECT_TRUE(ScreenShows(client, canvas_));
}

TEST_F(ShownView, ScaledFullScreenShowsTheCanvasAtFactor2InTheMiddle) {
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    Show();
    RECT window{};
    GetWindowRect(GraphState.WindowHandle, &window);
    ASSERT_TRUE(SetScaledFullScreen(true));
    RefreshNow();
    const RECT screen{0, 0, 1920, 1080};
    EXPECT_TRUE(ScreenShows(screen, Scaled(canvas_, 2, 320, 60, 1920, 1080)));
    ASSERT_TRUE(SetScaledFullScreen(false));
    RefreshNow();
    RECT back{};
    GetWindowRect(GraphState.WindowHandle, &back);
    EXPECT_TRUE(EqualRect(&back, &window));
    EXPECT_TRUE(ScreenShows(ClientScreenRect(), canvas_));
}

// --- Real mouse input ---

// Moves the pointer to a client position by way of its neighbour: a move to
// where the pointer already is, left there by another test, makes no message.
bool MoveThrough(std::int32_t x, std::int32_t y) {
    return Send({MoveTo(x + 1, y), MoveTo(x, y)});
}

bool PositionBecomes(GraphPoint expected) {
    return Becomes([expected] {
        const GraphPoint p = MousePosition();
        return p.X == expected.X && p.Y == expected.Y;
    });
}

struct MouseStep {
    GraphPoint client; // where the pointer goes, in client pixels
    GraphPoint canvas; // the position the program reads
    bool click;        // a left click there
};

struct MouseCase {
    const char* name;
    bool fullScreen;
    std::vector<MouseStep> steps;
};

void PrintTo(const MouseCase& c, std::ostream* out) {
    *out << c.name;
}

class ShownMouse : public ::testing::TestWithParam<MouseCase> {};

TEST_P(ShownMouse, ArrivesInCanvasPixelsAndTheBorderQueuesNoClick) {
    const MouseCase& c = GetParam();
    ASSERT_TRUE(c.fullScreen ? SetScaledFullScreen(true) : SetZoom(2));
    ASSERT_TRUE(ShowGraph());
    std::vector<GraphClick> expected;
    for (const MouseStep& step : c.steps) {
        ASSERT_TRUE(MoveThrough(step.client.X, step.client.Y));
        EXPECT_TRUE(PositionBecomes(step.canvas))
            << "client " << step.client.X << ", " << step.client.Y << " became " << MouseX() << ", "
            << MouseY() << ", not " << step.canvas.X << ", " << step.canvas.Y;
        if (!step.click)
            continue;
        // The press carries its own position: Wine can give a press right
        // behind a move the pointer's position from before it.
        INPUT press = MoveTo(step.client.X, step.client.Y);
        INPUT release = press;
        press.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
        release.mi.dwFlags |= MOUSEEVENTF_LEFTUP;
        ASSERT_TRUE(Send({press, release}));
        ASSERT_TRUE(Becomes([] { return !MouseButtonHeld(MouseLeft); }));
        const bool onCanvas = step.canvas.X >= 0 && step.canvas.X < Width && step.canvas.Y >= 0 &&
                              step.canvas.Y < Height;
        if (onCanvas)
            expected.push_back(GraphClick{step.canvas.X, step.canvas.Y, MouseLeft});
    }
    for (const GraphClick& click : expected) {
        ASSERT_TRUE(Becomes(MouseClicked)) << "the click at " << click.X << ", " << click.Y;
        const GraphClick read = ReadClick();
        EXPECT_EQ(read.X, click.X);
        EXPECT_EQ(read.Y, click.Y);
    }
    EXPECT_FALSE(MouseClicked()) << "a click on the border was queued";
}

const MouseCase mouseCases[] = {
    {"Zoom2",
     false,
     {{{1, 1}, {0, 0}, true},
      {{2 * 100 + 1, 2 * 50}, {100, 50}, true},
      {{1279, 959}, {639, 479}, true},
      {{640, 481}, {320, 240}, false}}},
    {"ScaledFullScreen",
     true,
     {{{320, 60}, {0, 0}, true},
      {{100, 30}, {-110, -15}, true}, // the border: no click
      {{320 + 2 * 5 + 1, 60 + 2 * 6}, {5, 6}, true},
      {{1900, 1070}, {790, 505}, true}, // the border: no click
      {{319, 500}, {-1, 220}, true},    // just left of the canvas
      {{1599, 1019}, {639, 479}, true}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShownMouse, ::testing::ValuesIn(mouseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The pointer ---

HCURSOR CurrentCursor() {
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    GetCursorInfo(&info);
    return info.hCursor;
}

TEST_F(ShownView, PointerHidesOverTheClientAreaAndComesBack) {
    Show();
    ASSERT_TRUE(MoveThrough(320, 240));
    ASSERT_TRUE(PositionBecomes(GraphPoint{320, 240}));
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_TRUE(Becomes([arrow] { return CurrentCursor() == arrow; }));
    ShowMouseCursor(false);
    EXPECT_TRUE(Becomes([] { return CurrentCursor() == nullptr; }));
    // A move makes the platform ask the window again.
    ASSERT_TRUE(MoveThrough(330, 250));
    ASSERT_TRUE(PositionBecomes(GraphPoint{330, 250}));
    EXPECT_EQ(CurrentCursor(), nullptr);
    ShowMouseCursor(true);
    EXPECT_TRUE(Becomes([arrow] { return CurrentCursor() == arrow; }));
}

// --- Minimize and restore from another process ---

bool ShowFromOutside(int command) {
    char arguments[64];
    std::snprintf(
        arguments, sizeof arguments, "\" %llu %d",
        static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GraphState.WindowHandle)),
        command);
    std::string line = "\"";
    line += graphtest::BesideExecutable("view_show_window.exe");
    line += arguments;
    const graphtest::ProcessResult result = graphtest::RunProcess(line, 10000);
    return result.started && !result.timedOut && result.exitCode == 0;
}

TEST_F(ShownView, MinimizeAndRestoreKeepTheCanvasAndItsAttributes) {
    Show();
    SetPenColor(0x0000FF);
    SetBrushColor(0x00FF00);
    ASSERT_TRUE(ShowFromOutside(SW_MINIMIZE));
    ASSERT_TRUE(Becomes([] { return IsIconic(GraphState.WindowHandle) != 0; }));
    EXPECT_EQ(GraphWidth(), 640) << "a loop on GraphWidth() > 0 would end";
    EXPECT_TRUE(GraphOpen());
    ASSERT_TRUE(ShowFromOutside(SW_RESTORE));
    ASSERT_TRUE(Becomes([] { return IsIconic(GraphState.WindowHandle) == 0; }));
    EXPECT_EQ(GraphWidth(), 640);
    EXPECT_EQ(GraphHeight(), 480);
    EXPECT_TRUE(graphtest::SamePixels(BufferPixels(), canvas_, Width));
    // The attributes too: a filled square in the colours chosen before.
    DrawRectangle(10, 10, 20, 20);
    EXPECT_EQ(ReadPixel(10, 10), 0x0000FFu);
    EXPECT_EQ(ReadPixel(15, 15), 0x00FF00u);
    RefreshNow();
    EXPECT_TRUE(ScreenShows(ClientScreenRect(), BufferPixels()));
}

// --- View changes while minimized ---

// A change asked for while the window is minimized is refused and changes
// nothing: after the restore the window, the zoom, the canvas and its pen are
// those from before, and the view can still be changed. (SetFullScreen is
// checked where the display can switch, in the virtual desktop.)
struct MinimizedCase {
    const char* name;
    std::function<bool()> before; // the view the window is minimized in
    std::function<bool()> change;
};

void PrintTo(const MinimizedCase& c, std::ostream* out) {
    *out << c.name;
}

class MinimizedView : public ShownView, public ::testing::WithParamInterface<MinimizedCase> {};

RECT WindowRect() {
    RECT frame{};
    GetWindowRect(GraphState.WindowHandle, &frame);
    return frame;
}

TEST_P(MinimizedView, RefusesTheChangeAndChangesNothing) {
    Show();
    ASSERT_TRUE(GetParam().before());
    SetPenColor(0x0000FF);
    const RECT window = WindowRect();
    const int zoom = GraphZoom();
    ASSERT_TRUE(ShowFromOutside(SW_MINIMIZE));
    ASSERT_TRUE(Becomes([] { return IsIconic(GraphState.WindowHandle) != 0; }));
    EXPECT_FALSE(GetParam().change());
    EXPECT_NE(GraphFailure().find(": the window is minimized"), std::string_view::npos)
        << GraphFailure();
    ASSERT_TRUE(ShowFromOutside(SW_RESTORE));
    ASSERT_TRUE(Becomes([] { return IsIconic(GraphState.WindowHandle) == 0; }));
    const RECT restored = WindowRect();
    EXPECT_TRUE(EqualRect(&restored, &window));
    EXPECT_EQ(GraphZoom(), zoom);
    EXPECT_EQ(GraphWidth(), Width);
    EXPECT_EQ(GraphHeight(), Height);
    EXPECT_TRUE(graphtest::SamePixels(BufferPixels(), canvas_, Width));
    DrawLine(0, 0, 10, 0);
    EXPECT_EQ(ReadPixel(5, 0), 0x0000FFu) << "the pen was lost";
    // Nothing is stuck: the window comes back to zoom 1 in the work area.
    EXPECT_TRUE(SetScaledFullScreen(false));
    EXPECT_TRUE(SetZoom(1));
    const RECT client = ClientScreenRect();
    const RECT placed = *WindowPlacement(GraphState.WorkArea, Width, Height);
    EXPECT_TRUE(EqualRect(&client, &placed));
}

const MinimizedCase minimizedCases[] = {
    {"SetGraphSize", [] { return true; }, [] { return SetGraphSize(800, 600); }},
    {"CoverScreen", [] { return true; }, [] { return CoverScreen(); }},
    {"SetZoom2", [] { return true; }, [] { return SetZoom(2); }},
    {"SetZoom1FromZoom2", [] { return SetZoom(2); }, [] { return SetZoom(1); }},
    {"ScaledFullScreenOn", [] { return true; }, [] { return SetScaledFullScreen(true); }},
    {"ScaledFullScreenOff", [] { return SetScaledFullScreen(true); },
     [] { return SetScaledFullScreen(false); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, MinimizedView, ::testing::ValuesIn(minimizedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
