// Scaled-paint internals: the canvas widened by a whole factor in staging
// memory of its own, then presented in one transfer.
#pragma once

#include "GraphState.h"

#include <cstdint>

namespace graph::detail {

// Widens a width x height picture by factor in both directions: each pixel
// becomes a factor x factor block of to, which holds width * height * factor^2.
void ScaleRows(const std::uint32_t* from, std::int32_t width, std::int32_t height,
               std::int32_t factor, std::uint32_t* to);
// Paints the canvas's width x height pixels (top-down, 0x00RRGGBB) into target
// at (left, top), each a factor x factor block. False, with nothing painted,
// when the staging memory cannot be had. Under BufferLock, which also guards
// the staging.
bool PaintScaled(HDC target, const std::uint32_t* canvas, std::int32_t width, std::int32_t height,
                 std::int32_t factor, std::int32_t left, std::int32_t top);
// Frees the staging (with the buffer).
void ReleaseScaledStaging();

} // namespace graph::detail
