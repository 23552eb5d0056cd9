// Picture transform internals: the index arithmetic of flips, quarter turns
// and whole scales, pure, on pictures the program owns.
#pragma once

#include "Graph.h"

#include <cstdint>

namespace graph::detail {

// quarterTurns modulo 4, in 0..3, negative values and INT32_MIN included.
std::int32_t QuarterTurns(std::int32_t quarterTurns);

} // namespace graph::detail
