// Attribute internals: copies of a device context's pen and brush, for a new
// drawing target that starts with the attributes of the one before it.
#pragma once

#include "GraphState.h"

namespace graph::detail {

// A new pen like the one selected into dc, of the same kind; null if not made.
HPEN CopyPen(HDC dc);
// A new brush like the one selected into dc; null if not made.
HBRUSH CopyBrush(HDC dc);

} // namespace graph::detail
