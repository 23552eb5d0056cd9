/*
 * Runs WindowPlacement over a table of work areas, comparing all four edges, then checks that an
 * unrepresentable position is refused by both the calculation and the real move.
 */
#include "TestSupport.h"
#include "Window.h"

namespace {

struct PlacementCase {
    const char* name;
    RECT workArea;
    std::int32_t width, height;
    RECT expected;
};

// The left edge is the area's left plus half the spare width: TaskbarOnLeft gives 100 + (1280 -
// 640) / 2 = 420. A window wider than the area starts at its left edge, so NarrowerByEvenAmount
// expects 50, not 0.
const PlacementCase placementCases[] = {
    {"TaskbarAtBottom", {0, 0, 1920, 1040}, 640, 480, {640, 280, 1280, 760}},
    {"TaskbarOnLeft", {100, 0, 1380, 1024}, 640, 480, {420, 272, 1060, 752}},
    {"TaskbarAtTop", {0, 40, 1920, 1080}, 640, 480, {640, 320, 1280, 800}},
    {"NarrowerByEvenAmount", {50, 0, 590, 480}, 640, 480, {50, 0, 690, 480}},
    {"NarrowerByOnePixel", {30, 0, 669, 480}, 640, 480, {30, 0, 670, 480}},
    {"OddDifferenceTruncates", {0, 0, 1023, 480}, 640, 480, {191, 0, 831, 480}},
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, CentresInWorkArea) {
    const PlacementCase& c = GetParam();
    const std::optional<RECT> placed = WindowPlacement(c.workArea, c.width, c.height);
    // Ends the test on an empty result, which must not be dereferenced below.
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->left, c.expected.left);
    EXPECT_EQ(placed->top, c.expected.top);
    EXPECT_EQ(placed->right, c.expected.right);
    EXPECT_EQ(placed->bottom, c.expected.bottom);
}

// Names become test name suffixes, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::ValuesIn(placementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A window whose far edge would leave the 32-bit range has no placement, and
// the real window is then left where it is.
TEST(Placement, BeyondTheCoordinateRangeIsRefused) {
    // Starting at this left edge, a width of 640 would end 540 past INT32_MAX.
    const RECT edge{INT32_MAX - 100, 0, INT32_MAX, 480};
    EXPECT_FALSE(WindowPlacement(edge, 640, 480).has_value());

    RECT before{};
    GetWindowRect(GraphState.WindowHandle, &before);
    EXPECT_FALSE(PlaceWindow(edge, 640, 480));
    RECT after{};
    GetWindowRect(GraphState.WindowHandle, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
}

} // namespace
