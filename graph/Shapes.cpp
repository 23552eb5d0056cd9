// Shapes: thin mappings from centre-and-radius, corner or point arguments onto
// one GDI call each. Only arcs, chords and pies compute anything: their end
// points, in 80-bit extended precision, rounded to nearest with ties to even.
//
// Limits: angles that are not finite or are 2^63 radians or more in magnitude
// (where the x87 sine and cosine are undefined), and boxes or points that leave
// the 32-bit range, draw nothing. Polygons and polylines draw nothing with a
// point beyond +-2^27: GDI promises nothing for such points, so what they drew
// would depend on the driver.
#include "Shapes.h"

#include <cfenv>
#include <cmath>
#include <memory>
#include <new>

namespace graph::detail {

namespace {

bool UsableAngle(float angle) {
    return std::isfinite(angle) && std::fabs(angle) < 0x1p63f;
}

std::optional<POINT> ArcPoint(std::int32_t x, std::int32_t y, std::int32_t radiusX,
                              std::int32_t radiusY, float angle) {
    if (!UsableAngle(angle))
        return std::nullopt;
    const long double wide = angle;
    const long double px =
        static_cast<long double>(x) + static_cast<long double>(radiusX) * cosl(wide);
    const long double py =
        static_cast<long double>(y) - static_cast<long double>(radiusY) * sinl(wide);
    const std::optional<std::int32_t> rx = RoundCoordinate(px);
    const std::optional<std::int32_t> ry = RoundCoordinate(py);
    if (!rx || !ry)
        return std::nullopt;
    return POINT{*rx, *ry};
}

template <class Draw>
void DrawInBox(std::int32_t x, std::int32_t y, std::int32_t radiusX, std::int32_t radiusY,
               Draw draw) {
    const std::optional<RECT> box = CentredBox(x, y, radiusX, radiusY);
    if (box)
        WithBuffer([&](HDC buffer) { draw(buffer, *box); });
}

} // namespace

std::optional<std::int32_t> RoundCoordinate(long double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // nearbyint follows the current rounding mode: nearest, ties to even.
    const long double rounded = nearbyintl(value);
    if (rounded < INT32_MIN || rounded > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::optional<RECT> CentredBox(std::int32_t x, std::int32_t y, std::int32_t radiusX,
                               std::int32_t radiusY) {
    return CheckedRect(std::int64_t{x} - radiusX, std::int64_t{y} - radiusY,
                       std::int64_t{x} + radiusX, std::int64_t{y} + radiusY);
}

std::optional<ArcPoints> ComputeArcPoints(std::int32_t x, std::int32_t y, std::int32_t radiusX,
                                          std::int32_t radiusY, float startAngle, float endAngle) {
    const std::optional<RECT> box = CentredBox(x, y, radiusX, radiusY);
    const std::optional<POINT> start = ArcPoint(x, y, radiusX, radiusY, startAngle);
    const std::optional<POINT> end = ArcPoint(x, y, radiusX, radiusY, endAngle);
    if (!box || !start || !end)
        return std::nullopt;
    return ArcPoints{*box, *start, *end};
}

bool UsablePolyCount(std::size_t count) {
    return count <= static_cast<std::size_t>(INT32_MAX);
}

bool UsablePolyPoint(GraphPoint point) {
    const auto within = [](std::int32_t value) {
        return value >= -PolyCoordinateLimit && value <= PolyCoordinateLimit;
    };
    return within(point.X) && within(point.Y);
}

} // namespace graph::detail

using namespace graph::detail;

void DrawPixel(std::int32_t x, std::int32_t y, GraphColor color) {
    WithBuffer([&](HDC buffer) { SetPixel(buffer, x, y, color); });
}

void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    WithBuffer([&](HDC buffer) {
        POINT previous{};
        MoveToEx(buffer, x1, y1, &previous);
        LineTo(buffer, x2, y2);
        MoveToEx(buffer, previous.x, previous.y, nullptr);
    });
}

void DrawCircle(std::int32_t x, std::int32_t y, std::int32_t radius) {
    DrawEllipse(x, y, radius, radius);
}

void DrawEllipse(std::int32_t x, std::int32_t y, std::int32_t radiusX, std::int32_t radiusY) {
    DrawInBox(x, y, radiusX, radiusY, [](HDC buffer, const RECT& box) {
        Ellipse(buffer, box.left, box.top, box.right, box.bottom);
    });
}

void DrawRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    WithBuffer([&](HDC buffer) { Rectangle(buffer, x1, y1, x2, y2); });
}

void DrawRoundRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                   std::int32_t cornerWidth, std::int32_t cornerHeight) {
    WithBuffer([&](HDC buffer) { RoundRect(buffer, x1, y1, x2, y2, cornerWidth, cornerHeight); });
}

namespace {
using ArcCall = BOOL(WINAPI*)(HDC, int, int, int, int, int, int, int, int);

void DrawArcWith(ArcCall call, std::int32_t x, std::int32_t y, std::int32_t radiusX,
                 std::int32_t radiusY, float startAngle, float endAngle) {
    const std::optional<ArcPoints> points =
        ComputeArcPoints(x, y, radiusX, radiusY, startAngle, endAngle);
    if (!points)
        return;
    const ArcPoints& p = *points;
    WithBuffer([&](HDC buffer) {
        call(buffer, p.Box.left, p.Box.top, p.Box.right, p.Box.bottom, p.Start.x, p.Start.y,
             p.End.x, p.End.y);
    });
}
} // namespace

void DrawArc(std::int32_t x, std::int32_t y, std::int32_t radiusX, std::int32_t radiusY,
             float startAngle, float endAngle) {
    DrawArcWith(Arc, x, y, radiusX, radiusY, startAngle, endAngle);
}

void DrawChord(std::int32_t x, std::int32_t y, std::int32_t radiusX, std::int32_t radiusY,
               float startAngle, float endAngle) {
    DrawArcWith(Chord, x, y, radiusX, radiusY, startAngle, endAngle);
}

void DrawPie(std::int32_t x, std::int32_t y, std::int32_t radiusX, std::int32_t radiusY,
             float startAngle, float endAngle) {
    DrawArcWith(Pie, x, y, radiusX, radiusY, startAngle, endAngle);
}

namespace {
using PolyCall = BOOL(WINAPI*)(HDC, const POINT*, int);

// GDI takes POINTs, a different type from GraphPoint, so the points are copied
// rather than reinterpreted; without memory for the copy nothing is drawn.
void DrawPolyWith(PolyCall call, std::span<const GraphPoint> points) {
    if (points.empty() || !UsablePolyCount(points.size()))
        return;
    for (const GraphPoint& point : points) {
        if (!UsablePolyPoint(point))
            return;
    }
    const std::unique_ptr<POINT[]> copy(new (std::nothrow) POINT[points.size()]);
    if (!copy)
        return;
    for (std::size_t i = 0; i < points.size(); ++i)
        copy[i] = POINT{points[i].X, points[i].Y};
    const int count = static_cast<int>(points.size());
    WithBuffer([&](HDC buffer) { call(buffer, copy.get(), count); });
}
} // namespace

void DrawPolygon(std::span<const GraphPoint> points) {
    DrawPolyWith(Polygon, points);
}

void DrawPolygon(std::initializer_list<GraphPoint> points) {
    DrawPolygon(std::span<const GraphPoint>(points.begin(), points.size()));
}

void DrawPolyline(std::span<const GraphPoint> points) {
    DrawPolyWith(Polyline, points);
}

void DrawPolyline(std::initializer_list<GraphPoint> points) {
    DrawPolyline(std::span<const GraphPoint>(points.begin(), points.size()));
}

void FillArea(std::int32_t x, std::int32_t y, GraphColor border) {
    WithBuffer([&](HDC buffer) { FloodFill(buffer, x, y, border); });
}
