// DPI internals: the process's awareness, the display's scale and what it
// means for the zoom and the buffer's default font.
#pragma once

#include "GraphState.h"

#include <cstdint>

namespace graph::detail {

// Declares the process DPI-aware, the best way the system knows, so that the
// screen and work-area sizes are real pixels. Before anything is measured.
void DeclareDpiAware();
// The system's DPI, measured once after DeclareDpiAware; 96 until then.
std::int32_t SystemDpi();
// The whole factor nearest dpi / 96 (halves up), at least 1.
std::int32_t ZoomForDpi(std::int32_t dpi);
// Where the DPI is not 96, selects into a new buffer a font like the system
// font at 96 DPI, so that default-font text keeps its size in canvas pixels.
void SelectDefaultFont(HDC buffer);

} // namespace graph::detail
