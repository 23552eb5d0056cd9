// Display-mode internals: the request record and the trial-then-change rule,
// apart from the platform call so that tests can record what is asked.
#pragma once

#include "GraphState.h"

#include <cstdint>

namespace graph::detail {

DEVMODEA DisplayModeRequest(std::int32_t width, std::int32_t height, std::uint8_t bitsPerPixel);
using ChangeDisplayFn = LONG(WINAPI*)(DEVMODEA*, DWORD);
// Trial change first; the real change only when the trial succeeds.
bool ApplyDisplayMode(DEVMODEA& request, ChangeDisplayFn change);

} // namespace graph::detail
