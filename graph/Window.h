// Window internals: the placement rule that centres the window in an area,
// and whether the window is shown.
#pragma once

#include "GraphState.h"

#include <optional>

namespace graph::detail {

// Gives the window a width x height client area centred in area; false if that
// does not fit in 32-bit coordinates or there is no window.
bool PlaceWindow(const RECT& area, std::int32_t width, std::int32_t height);
// Client rectangle for a width x height window centred in workArea; empty if it
// does not fit in 32-bit coordinates.
std::optional<RECT> WindowPlacement(const RECT& workArea, std::int32_t width, std::int32_t height);
// True while the window exists and is shown: between ShowGraph and CloseGraph.
// Input reaches only a shown window, so the reads wait only while this holds.
bool WindowShown();

} // namespace graph::detail
