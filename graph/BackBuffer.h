// Back buffer internals: rebuilt, painted and released on the window thread only.
#pragma once

#include "GraphState.h"

namespace graph::detail {

void RebuildBuffer(HWND window, LPARAM size);
void ReleaseBuffer();
void PaintBuffer(HWND window);

} // namespace graph::detail
