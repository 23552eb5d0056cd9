// What the shown window displays after RefreshNow: whole frames only, while the
// same drawing with Refresh shows half-drawn ones, and every pixel of a client
// area larger than the window's first one.
#include "TestSupport.h"
#include "Frames.h"
#include "Window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Width = 640, Height = 480;
constexpr int Strips = 24;
constexpr int FramesWanted = 300;
// GRAPH_FRAME_SAMPLES asks for a longer run than the suite's (a million
// samples, say); the time allowed grows with it.
const int SamplesWanted = [] {
    const char* wanted = std::getenv("GRAPH_FRAME_SAMPLES");
    return wanted ? std::max(2000, std::atoi(wanted)) : 2000;
}();
const ULONGLONG BudgetMs = std::max<ULONGLONG>(30000, SamplesWanted / 5);

// Every frame has colours of its own: the frame number times four, plus 1 or
// 2 for the role, which alternates. The fill of frame n has role 1 + n % 2,
// the lower half the other one.
GraphColor FrameColour(std::uint32_t frame, std::uint32_t role) {
    return ((frame & 0x3FFFFF) << 2) | role;
}

GraphColor FillColour(std::uint32_t frame) {
    return FrameColour(frame, 1 + frame % 2);
}

GraphColor LowerColour(std::uint32_t frame) {
    return FrameColour(frame, 2 - frame % 2);
}

// Whole frame: a fill colour on top with its own frame's lower colour below.
bool WholeFrame(COLORREF top, COLORREF bottom) {
    const std::uint32_t frame = top >> 2;
    return FillColour(frame) == top && LowerColour(frame) == bottom;
}

bool IsAFrame(COLORREF top) {
    return (top & 3) == 1 + (top >> 2) % 2 && top < (1u << 24);
}

struct Sampled {
    int samples = 0;
    int mixed = 0;
};

// Reads the window top, bottom, top from a thread of its own. A paint between
// the reads changes the top colour, and such a sample is dropped.
class Sampler {
  public:
    // zoom: the view's factor, so the points read are the same canvas pixels.
    explicit Sampler(int zoom)
        : thread_([this, zoom] {
              const HWND window = GraphState.WindowHandle;
              const HDC dc = GetDC(window);
              while (!stop_.load()) {
                  const COLORREF top = GetPixel(dc, Width / 2 * zoom, 10 * zoom);
                  const COLORREF bottom = GetPixel(dc, Width / 2 * zoom, (Height - 5) * zoom);
                  const COLORREF again = GetPixel(dc, Width / 2 * zoom, 10 * zoom);
                  if (top != again || !IsAFrame(top))
                      continue;
                  ++samples_;
                  if (!WholeFrame(top, bottom))
                      ++mixed_;
              }
              ReleaseDC(window, dc);
          }) {}
    ~Sampler() { Stop(); }
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;
    Sampled Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return {samples_.load(), mixed_.load()};
    }
    int samples() const { return samples_.load(); }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int> samples_{0};
    std::atomic<int> mixed_{0};
    std::thread thread_;
};

// One frame: the whole buffer in one colour, then the lower half in another
// with separate calls, top to bottom, so the bottom rows come last.
void DrawFrame(std::uint32_t frame, std::vector<GraphColor>& strip) {
    ClearGraph(FillColour(frame));
    std::fill(strip.begin(), strip.end(), LowerColour(frame));
    constexpr int rows = Height / 2 / Strips;
    for (int i = 0; i < Strips; ++i)
        DrawPixels(0, Height / 2 + i * rows, Width, strip);
}

struct RefreshCase {
    const char* name;
    void (*refresh)();
    bool showsMixedFrames;
    int zoom;
};

void PrintTo(const RefreshCase& c, std::ostream* out) {
    *out << c.name;
}

class Frames : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(Frames, DrawnWithoutPause) {
    const RefreshCase& c = GetParam();
    ASSERT_TRUE(SetZoom(c.zoom));
    ASSERT_TRUE(ShowGraph());
    std::vector<GraphColor> strip(Width * (Height / 2 / Strips));
    // A first whole frame, so the sampler never meets the white start.
    DrawFrame(0, strip);
    RefreshNow();
    Sampler sampler(c.zoom);
    std::uint32_t frame = 1;
    const ULONGLONG start = GetTickCount64();
    while ((sampler.samples() < SamplesWanted || frame < FramesWanted) &&
           GetTickCount64() - start < BudgetMs) {
        DrawFrame(frame++, strip);
        c.refresh();
    }
    const Sampled seen = sampler.Stop();
    std::printf("%d samples of %u frames, %d mixed\n", seen.samples, frame, seen.mixed);
    ASSERT_GE(seen.samples, SamplesWanted) << "only " << frame << " frames";
    if (c.showsMixedFrames)
        EXPECT_GT(seen.mixed, 0) << "no half-drawn frame in " << seen.samples << " samples of "
                                 << frame << " frames: this test could not fail";
    else
        EXPECT_EQ(seen.mixed, 0) << "half-drawn frames in " << seen.samples << " samples of "
                                 << frame << " frames";
}

const RefreshCase refreshCases[] = {
    {"RefreshNowShowsOnlyWholeFrames", RefreshNow, false, 1},
    {"RefreshShowsHalfDrawnFrames", Refresh, true, 1},
    {"RefreshNowShowsOnlyWholeFramesAtZoom2", RefreshNow, false, 2},
    {"RefreshShowsHalfDrawnFramesAtZoom2", Refresh, true, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, Frames, ::testing::ValuesIn(refreshCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the window shows, through its own device context.
std::vector<std::uint32_t> WindowPixels(int width, int height) {
    graphtest::ReferenceDC copy(width, height);
    const HDC window = GetDC(GraphState.WindowHandle);
    BitBlt(copy.dc(), 0, 0, width, height, window, 0, 0, SRCCOPY);
    ReleaseDC(GraphState.WindowHandle, window);
    return graphtest::Pixels(copy.dc());
}

TEST(RefreshNow, PaintsEveryPixelOfALargerClientArea) {
    constexpr int Wide = 1500, Tall = 1000;
    ASSERT_TRUE(PlaceWindow(GraphState.WorkArea, Wide, Tall));
    ASSERT_EQ(GraphWidth(), Wide);
    ASSERT_TRUE(ShowGraph());
    ClearGraph(0x0000FF);
    RefreshNow();
    std::vector<GraphColor> pattern(Wide * Tall);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<GraphColor>((i % Wide * 0x0103) ^ (i / Wide * 0x010200));
    DrawPixels(0, 0, Wide, pattern);
    RefreshNow();
    EXPECT_TRUE(graphtest::SamePixels(WindowPixels(Wide, Tall), graphtest::BufferPixels(), Wide));
}

// Counts the paints the window thread handles, sent or posted, from hooks that
// run on that thread.
class PaintCounter {
  public:
    PaintCounter() {
        const DWORD thread = GetWindowThreadProcessId(GraphState.WindowHandle, nullptr);
        sent_ = SetWindowsHookExA(WH_CALLWNDPROC, Sent, nullptr, thread);
        posted_ = SetWindowsHookExA(WH_GETMESSAGE, Posted, nullptr, thread);
        count_ = 0;
    }
    ~PaintCounter() {
        UnhookWindowsHookEx(sent_);
        UnhookWindowsHookEx(posted_);
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    bool Hooked() const { return sent_ && posted_; }
    int Count() const { return count_.load(); }

  private:
    static void See(UINT message) {
        if (message == WM_PAINT)
            ++count_;
    }
    static LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION)
            See(reinterpret_cast<const CWPSTRUCT*>(lParam)->message);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK Posted(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION && wParam == PM_REMOVE)
            See(reinterpret_cast<const MSG*>(lParam)->message);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline std::atomic<int> count_{0};
    HHOOK sent_;
    HHOOK posted_;
};

// A paint pending when RefreshNow presents: from Refresh, or from an expose,
// which the system starts the way InvalidateRect does.
struct PendingCase {
    const char* name;
    void (*pend)();
};

void PrintTo(const PendingCase& c, std::ostream* out) {
    *out << c.name;
}

class PendingPaint : public ::testing::TestWithParam<PendingCase> {};

// True once the window thread has handled every paint asked for; 2 s at most.
bool PaintsSettle() {
    const HWND window = GraphState.WindowHandle;
    const ULONGLONG start = GetTickCount64();
    while (GetUpdateRect(window, nullptr, FALSE)) {
        if (GetTickCount64() - start > 2000)
            return false;
        Sleep(1);
    }
    SendMessageA(window, WM_NULL, 0, 0);
    return true;
}

TEST_P(PendingPaint, IsNeitherLostNorDoubled) {
    ASSERT_TRUE(ShowGraph());
    ClearGraph(0x102030);
    RefreshNow();
    ASSERT_TRUE(PaintsSettle());
    PaintCounter paints;
    ASSERT_TRUE(paints.Hooked());
    std::vector<GraphColor> pattern(Width * Height);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<GraphColor>(i * 2654435761u & 0xFFFFFF);
    DrawPixels(0, 0, Width, pattern);
    GetParam().pend();
    RefreshNow();
    EXPECT_TRUE(
        graphtest::SamePixels(WindowPixels(Width, Height), graphtest::BufferPixels(), Width))
        << "RefreshNow did not show the frame";
    ASSERT_TRUE(PaintsSettle()) << "the pending paint never came";
    EXPECT_LE(paints.Count(), 1) << "the pending paint came more than once";
    EXPECT_TRUE(
        graphtest::SamePixels(WindowPixels(Width, Height), graphtest::BufferPixels(), Width))
        << "the pending paint showed another frame";
}

const PendingCase pendingCases[] = {
    {"FromRefresh", Refresh},
    {"FromAnExpose", [] { InvalidateRect(GraphState.WindowHandle, nullptr, FALSE); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, PendingPaint, ::testing::ValuesIn(pendingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The contract says at once; 2 s is a bound on a wait for a paint that never
// comes, not a speed limit.
TEST(RefreshNow, ReturnsAtOnceWhileHidden) {
    const HWND window = GraphState.WindowHandle;
    ASSERT_FALSE(IsWindowVisible(window));
    PaintCounter paints;
    ASSERT_TRUE(paints.Hooked());
    ClearGraph(0x00FF00);
    const ULONGLONG start = GetTickCount64();
    RefreshNow();
    EXPECT_LT(GetTickCount64() - start, 2000u) << "RefreshNow waited while hidden";
    // One round trip: a paint asked for before it has been handled by now.
    SendMessageA(window, WM_NULL, 0, 0);
    EXPECT_EQ(paints.Count(), 0) << "the hidden window was painted";
}

} // namespace
