// Sound internals: the one output stream, fed by a mixer thread of its own,
// and what the tests read of it.
#pragma once

#include "GraphState.h"

#include <cstdint>

namespace graph::detail {

// The frames the mixer had handed to waveOutWrite, since the device was
// opened, when StopSound or StopSounds last ran: the device was given exactly
// that much of the mix before the stop, in whole 441-frame buffers.
std::uint64_t FramesHandedAtStop();

} // namespace graph::detail
