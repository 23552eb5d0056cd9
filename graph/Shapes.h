// Shape internals: the pure computations behind arcs, boxes and polygons.
#pragma once

#include "GraphState.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace graph::detail {

struct ArcPoints {
    RECT Box;
    POINT Start;
    POINT End;
};
// Nearest 32-bit integer, ties to even; empty if out of range or not finite.
std::optional<std::int32_t> RoundCoordinate(long double value);
// Box and end points for DrawArc/DrawChord; empty when nothing may be drawn.
std::optional<ArcPoints> ComputeArcPoints(std::int32_t x, std::int32_t y, std::int32_t radiusX,
                                          std::int32_t radiusY, float startAngle, float endAngle);
// Box of a centre-and-radius shape; empty if a corner leaves the 32-bit range.
std::optional<RECT> CentredBox(std::int32_t x, std::int32_t y, std::int32_t radiusX,
                               std::int32_t radiusY);
// Largest coordinate magnitude a polygon or polyline point may have.
inline constexpr std::int32_t PolyCoordinateLimit = 1 << 27;
// True when that many points can be passed in one GDI call.
bool UsablePolyCount(std::size_t count);
// True when both coordinates lie within +-PolyCoordinateLimit.
bool UsablePolyPoint(GraphPoint point);

} // namespace graph::detail
