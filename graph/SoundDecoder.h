// Sound value internals: what makes a sound well-formed, and the WAV bytes
// that SaveSound writes. Pure: no Windows header, so the decoder builds and
// is fuzzed on its own.
#pragma once

#include "Graph.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace graph::detail {

inline constexpr std::int32_t SoundRateLowest = 8000;
inline constexpr std::int32_t SoundRateHighest = 192000;

// A rate of 8000..192000, 1 or 2 channels and whole frames.
bool WellFormed(const GraphSound& sound);
// A 16-bit PCM WAV file holding the sound; empty for a malformed or empty
// sound, or one too long for a RIFF file's 32-bit sizes.
std::optional<std::vector<unsigned char>> EncodeSound(const GraphSound& sound);

} // namespace graph::detail
