// Tone internals: the numbers of the formula that Graph.h states for
// ToneSound.
#pragma once

#include <cstdint>

namespace graph::detail {

inline constexpr std::int32_t ToneRate = 44100;
inline constexpr std::int32_t ToneAmplitude = 8192;
// 5 ms at 44100 Hz, rounded down.
inline constexpr std::int32_t ToneFadeFrames = 220;
inline constexpr std::int32_t ToneFrequencyLowest = 20;
inline constexpr std::int32_t ToneFrequencyHighest = 20000;
inline constexpr std::int32_t ToneLongestMs = 60000;

} // namespace graph::detail
