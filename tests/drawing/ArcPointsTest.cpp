// The pure computations behind the shapes: arc end points, rounding, boxes and
// the limits on polygon points.
#include "ArgumentCases.h"
#include "DrawingSupport.h"
#include "Shapes.h"

#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using namespace drawingtest;

// As a hexadecimal literal this is exact in a float, so the test below can step to its very
// neighbour.
constexpr float TwoTo63 = 0x1p63f;

// Angles are in radians and y grows downwards, so a point is (x + radiusX * cos, y - radiusY *
// sin), and the box is the centre plus and minus the radii.
struct PointCase {
    const char* name;
    std::int32_t x, y, radiusX, radiusY;
    float start, end;
    RECT box;
    POINT startPoint, endPoint;
};

// In ThreeQuarterChord, centre (200, 100) and radius 50 put the angle Pi at (150, 100) and HalfPi
// at (200, 50), above the centre. In TinyArcBothPointsEqual the end lies 100 * sin(0.001), about
// 0.1, above the start, so both round to (200, 100).
const PointCase pointCases[] = {
    {"QuarterArc", 0, 480, 480, 480, 0, HalfPi, {-480, 0, 480, 960}, {480, 480}, {0, 0}},
    {"ThreeQuarterChord", 200, 100, 50, 50, Pi, HalfPi, {150, 50, 250, 150}, {150, 100}, {200, 50}},
    {"TinyArcBothPointsEqual",
     100,
     100,
     100,
     100,
     0,
     0.001f,
     {0, 0, 200, 200},
     {200, 100},
     {200, 100}},
    {"EllipseRadiiApart",
     320,
     240,
     100,
     50,
     HalfPi,
     Pi,
     {220, 190, 420, 290},
     {320, 190},
     {220, 240}},
    // 1787499870 * cos(1) = 965790301.499999982: the product rounded to double
    // is 965790301.5 exactly, which rounds to the even 965790302.
    {"NeedsExtendedPrecision",
     0,
     0,
     1787499870,
     1787499870,
     1.0f,
     0,
     {-1787499870, -1787499870, 1787499870, 1787499870},
     {965790301, -1504129276},
     {1787499870, 0}},
};

TEST(ComputeArcPoints, GivesBoxAndRoundedPoints) {
    for (const PointCase& c : pointCases) {
        SCOPED_TRACE(c.name);
        const std::optional<ArcPoints> points =
            ComputeArcPoints(c.x, c.y, c.radiusX, c.radiusY, c.start, c.end);
        // Must be fatal, since the lines below read through the optional.
        ASSERT_TRUE(points.has_value());
        EXPECT_EQ(points->Box.left, c.box.left);
        EXPECT_EQ(points->Box.top, c.box.top);
        EXPECT_EQ(points->Box.right, c.box.right);
        EXPECT_EQ(points->Box.bottom, c.box.bottom);
        EXPECT_EQ(points->Start.x, c.startPoint.x);
        EXPECT_EQ(points->Start.y, c.startPoint.y);
        EXPECT_EQ(points->End.x, c.endPoint.x);
        EXPECT_EQ(points->End.y, c.endPoint.y);
    }
}

// The end of the quarter arc is not exactly (0, 0): both coordinates must round
// to nearest, not down or up.
TEST(ComputeArcPoints, TinyCosineOfHalfPiRoundsAway) {
    // HalfPi lies slightly above the true quarter turn, so its cosine is a tiny negative number.
    // Rounding down would turn x into -1, and rounding up would turn y into 1.
    const long double x = 480.0L * cosl(HalfPi);
    const long double y = 480.0L - 480.0L * sinl(HalfPi);
    EXPECT_LT(x, 0.0L);
    EXPECT_GT(x, -0.0001L);
    EXPECT_GT(y, 0.0L);
    EXPECT_LT(y, 1e-9L);
    EXPECT_EQ(RoundCoordinate(x), 0);
    EXPECT_EQ(RoundCoordinate(y), 0);
}

// The bad-input suite draws the same arcs and chords and expects nothing drawn.
TEST(ComputeArcPoints, UnusableArgumentsGiveNoPoints) {
    for (const graphtest::UnusableArc& c : graphtest::UnusableArcs) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ComputeArcPoints(c.x, c.y, c.radiusX, c.radiusY, c.start, c.end).has_value());
    }
}

TEST(ComputeArcPoints, LargeFiniteAnglesBelowTwoTo63GivePointsOnTheBox) {
    // Floats just below 2^63 lie 2^39 apart, so this is 2^63 - 2^39.
    const float largestBelow = std::nextafter(TwoTo63, 0.0f);
    for (const float angle : {1e18f, -1e18f, largestBelow, -largestBelow, 1e10f}) {
        SCOPED_TRACE(angle);
        const std::optional<ArcPoints> points = ComputeArcPoints(100, 100, 50, 50, angle, 0);
        ASSERT_TRUE(points.has_value());
        // Whatever the angle, a radius of 50 around 100 keeps each coordinate between 50 and 150.
        // A sine or cosine well outside -1 to 1 would break these bounds.
        EXPECT_GE(points->Start.x, 50);
        EXPECT_LE(points->Start.x, 150);
        EXPECT_GE(points->Start.y, 50);
        EXPECT_LE(points->Start.y, 150);
    }
}

// The range applies to the rounded value, not to the input: 2147483647.4 is above INT32_MAX but
// rounds back into range, while 2147483647.5 rounds out of it. NaN compares false with everything,
// so it needs a check that does not let it slip through as not too large.
TEST(RoundCoordinate, NearestWithTiesToEvenWithinInt32) {
    const struct {
        long double value;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {2.5L, 2},
        {3.5L, 4},
        {-2.5L, -2},
        {-3.5L, -4},
        {0.5L, 0},
        {2.4999999L, 2},
        {2.5000001L, 3},
        {-0.4L, 0},
        {2147483647.0L, INT32_MAX},
        {2147483647.4L, INT32_MAX},
        // Ties to even: ...648, one past the range.
        {2147483647.5L, std::nullopt},
        // Ties to even: -2147483648, just inside.
        {-2147483648.5L, INT32_MIN},
        {-2147483649.0L, std::nullopt},
        {1e30L, std::nullopt},
        {std::numeric_limits<long double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<long double>::infinity(), std::nullopt},
        {-std::numeric_limits<long double>::infinity(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.value));
        // Two optionals are equal when both are empty or both hold the same value, so one check
        // covers results and refusals.
        EXPECT_EQ(RoundCoordinate(c.value), c.expected);
    }
}

// One side out of range refuses the whole box. RadiusInt32Min fails because 0 - INT32_MIN is
// 2147483648, one too many, so the sums need a type wider than 32 bits. Negative radii are not
// refused: -5 around 0 gives left 5 and right -5, an inverted box.
TEST(CentredBox, CornersOrNothingOutsideInt32) {
    const struct {
        const char* name;
        std::int32_t x, y, radiusX, radiusY;
        std::optional<RECT> expected;
    } cases[] = {
        {"Circle", 100, 200, 50, 50, RECT{50, 150, 150, 250}},
        {"Ellipse", 200, 350, 40, 60, RECT{160, 290, 240, 410}},
        {"NegativeRadiiPassThrough", 0, 0, -5, -7, RECT{5, 7, -5, -7}},
        {"RightAtInt32Max", INT32_MAX - 1, 0, 1, 0, RECT{INT32_MAX - 2, 0, INT32_MAX, 0}},
        {"LeftAtInt32Min", INT32_MIN + 3, 0, 3, 0, RECT{INT32_MIN, 0, INT32_MIN + 6, 0}},
        {"RightPastInt32Max", INT32_MAX, 0, 1, 0, std::nullopt},
        {"LeftPastInt32Min", INT32_MIN, 0, 1, 0, std::nullopt},
        {"TopPastInt32Min", 0, INT32_MIN + 1, 0, 2, std::nullopt},
        {"BottomPastInt32Max", 0, INT32_MAX, 0, INT32_MAX, std::nullopt},
        {"RadiusInt32Min", 0, 0, INT32_MIN, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RECT> box = CentredBox(c.x, c.y, c.radiusX, c.radiusY);
        // After this check both are filled or both are empty, so testing box alone is enough to
        // read either.
        ASSERT_EQ(box.has_value(), c.expected.has_value());
        if (!box)
            continue;
        EXPECT_EQ(box->left, c.expected->left);
        EXPECT_EQ(box->top, c.expected->top);
        EXPECT_EQ(box->right, c.expected->right);
        EXPECT_EQ(box->bottom, c.expected->bottom);
    }
}

// GDI promises nothing beyond +-2^27; exactly 2^27 is still drawn.
TEST(UsablePolyPoint, WithinTwoTo27OnBothAxes) {
    constexpr std::int32_t Limit = 1 << 27;
    // Each axis is tried just past the limit on both sides with the other at 0, so a check that
    // forgets one axis or one sign fails. INT32_MIN has no positive counterpart in 32 bits, so a
    // check that negates it would overflow.
    const struct {
        GraphPoint point;
        bool usable;
    } cases[] = {
        {{0, 0}, true},
        {{Limit, Limit}, true},
        {{-Limit, -Limit}, true},
        {{Limit - 1, -(Limit - 1)}, true},
        {{Limit + 1, 0}, false},
        {{0, Limit + 1}, false},
        {{-Limit - 1, 0}, false},
        {{0, -Limit - 1}, false},
        {{INT32_MAX, 0}, false},
        {{0, INT32_MIN}, false},
        {{INT32_MIN, INT32_MAX}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.X << ", " << c.point.Y);
        EXPECT_EQ(UsablePolyPoint(c.point), c.usable);
    }
}

// GDI takes the number of points as a signed int, so INT32_MAX is the last count that fits.
// SIZE_MAX cast to int would arrive as -1. An empty list passes this check too.
TEST(UsablePolyCount, UpToInt32MaxPoints) {
    EXPECT_TRUE(UsablePolyCount(0));
    EXPECT_TRUE(UsablePolyCount(100000));
    EXPECT_TRUE(UsablePolyCount(static_cast<std::size_t>(INT32_MAX)));
    // The cast comes before the addition, so the sum is made in size_t and does not overflow int.
    EXPECT_FALSE(UsablePolyCount(static_cast<std::size_t>(INT32_MAX) + 1));
    EXPECT_FALSE(UsablePolyCount(SIZE_MAX));
}

} // namespace
