// Mixing internals: the voices that play at once and the rule that turns them
// into one 44100 Hz stereo stream. Pure: no Windows header, so the rule is
// tested alone and benchmarked against a plain loop.
#pragma once

#include "Graph.h"

#include <cstddef>
#include <cstdint>

namespace graph::detail {

inline constexpr std::int32_t MixRate = 44100;
inline constexpr std::size_t VoiceLimit = 16;

// One sound playing, with its own copy of the samples, and where it is in
// them: output frame k of the voice reads source position k * rate / 44100,
// kept as a whole Frame and a Phase in 1/44100ths of a frame.
struct Voice {
    std::int32_t Id = 0;
    GraphSound Sound;
    bool Loop = false;
    std::size_t Frame = 0;
    std::int32_t Phase = 0;
};

// True when the voice has nothing more to give: not looping and past its end.
bool VoiceEnded(const Voice& voice);
// Adds up to `frames` stereo frames of the voice into mix (left, right, left,
// ...) and moves it on; fewer only when it ends. Returns how many it added.
std::size_t AddVoice(Voice& voice, std::int32_t* mix, std::size_t frames);
// The summed samples as 16-bit ones, each clamped to -32768..32767.
void ClampMix(const std::int32_t* mix, std::int16_t* out, std::size_t samples);

} // namespace graph::detail
