// Drawing while the window thread paints the shown window without pause: a GDI
// call on a device context that another thread is using at that moment is
// dropped silently, so any drawing outside the buffer lock would lose shapes.
#include "DrawingSupport.h"

#include <atomic>
#include <thread>

namespace {

using namespace drawingtest;
using graphtest::BufferMatches;
using graphtest::FreshBuffer;
using graphtest::ReferenceDC;

class Repainter {
  public:
    Repainter()
        : thread_([this] {
              while (!stop_.load()) {
                  Refresh();
                  UpdateWindow(GraphState.WindowHandle);
                  ++paints_;
              }
          }) {}
    ~Repainter() {
        stop_ = true;
        thread_.join();
    }
    Repainter(const Repainter&) = delete;
    Repainter& operator=(const Repainter&) = delete;
    int paints() const { return paints_.load(); }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int> paints_{0};
    std::thread thread_;
};

// One picture of many small operations of every kind, each one a chance to
// collide with a paint.
void DrawPicture() {
    for (int i = 0; i < 400; ++i) {
        const int x = (i * 37) % 600;
        const int y = (i * 53) % 440;
        const auto colour = static_cast<GraphColor>((i * 0x010305) & 0xFFFFFF);
        switch (i % 8) {
        case 0:
            DrawPixel(x, y, colour);
            break;
        case 1:
            SetPenColor(colour);
            DrawLine(x, y, 639 - x, 479 - y);
            break;
        case 2:
            SetBrushColor(colour);
            DrawCircle(x, y, 15);
            break;
        case 3:
            DrawEllipse(x, y, 20, 10);
            break;
        case 4:
            DrawRectangle(x, y, x + 30, y + 20);
            break;
        case 5:
            DrawRoundRect(x, y, x + 30, y + 25, 8, 6);
            break;
        case 6:
            DrawChord(x, y, 20, 20, Pi, HalfPi);
            break;
        default:
            SetFontColor(colour);
            WriteText(x, y, "Ab");
            break;
        }
    }
}

void DrawPictureOn(HDC dc) {
    for (int i = 0; i < 400; ++i) {
        const int x = (i * 37) % 600;
        const int y = (i * 53) % 440;
        const auto colour = static_cast<COLORREF>((i * 0x010305) & 0xFFFFFF);
        switch (i % 8) {
        case 0:
            SetPixel(dc, x, y, colour);
            break;
        case 1:
            Use(dc, Pen(PS_SOLID, DefaultPenWidth(), colour));
            MoveToEx(dc, x, y, nullptr);
            LineTo(dc, 639 - x, 479 - y);
            break;
        case 2:
            Use(dc, Brush(BS_SOLID, colour));
            SetBkColor(dc, colour);
            Ellipse(dc, x - 15, y - 15, x + 15, y + 15);
            break;
        case 3:
            Ellipse(dc, x - 20, y - 10, x + 20, y + 10);
            break;
        case 4:
            Rectangle(dc, x, y, x + 30, y + 20);
            break;
        case 5:
            RoundRect(dc, x, y, x + 30, y + 25, 8, 6);
            break;
        case 6:
            Chord(dc, x - 20, y - 20, x + 20, y + 20, x - 20, y, x, y - 20);
            break;
        default:
            SetTextColor(dc, colour);
            TextOutA(dc, x, y, "Ab", 2);
            break;
        }
    }
}

// Each run starts from a fresh buffer and is compared on its own: repeated
// pictures drawn on top of each other would cover up a lost shape.
TEST(DrawingWhilePainting, LosesNoShape) {
    ShowGraph();
    ReferenceDC reference;
    DrawPictureOn(reference.dc());
    constexpr int MinRuns = 5;
    constexpr int PaintsWanted = 500;
    constexpr ULONGLONG BudgetMs = 4000;
    Repainter repainter;
    const ULONGLONG start = GetTickCount64();
    while (repainter.paints() == 0 && GetTickCount64() - start < BudgetMs)
        Sleep(1);
    ASSERT_GT(repainter.paints(), 0) << "the window is not being painted";
    const int first = repainter.paints();
    int runs = 0;
    while (runs < MinRuns ||
           (repainter.paints() - first < PaintsWanted && GetTickCount64() - start < BudgetMs)) {
        ++runs;
        FreshBuffer();
        DrawPicture();
        const ::testing::AssertionResult same = BufferMatches(reference.dc());
        ASSERT_TRUE(same) << "run " << runs << " after " << repainter.paints() - first << " paints";
    }
    EXPECT_GT(repainter.paints() - first, 0) << "no paint overlapped the drawing";
}

} // namespace
