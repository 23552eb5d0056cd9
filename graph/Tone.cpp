// The learner's beep as a sound value: a square wave with short linear fades,
// made in whole integers so that a test can rebuild it sample for sample.
#include "Tone.h"

#include "Graph.h"

#include <algorithm>
#include <new>

namespace graph::detail {
namespace {

GraphSound Tone(std::int32_t frequency, std::int32_t milliseconds) {
    GraphSound sound;
    sound.SampleRate = ToneRate;
    sound.Channels = 1;
    const std::int64_t count = std::int64_t{milliseconds} * 441 / 10;
    sound.Samples.resize(static_cast<std::size_t>(count));
    for (std::int64_t n = 0; n < count; ++n) {
        const std::int64_t fade = std::min<std::int64_t>({ToneFadeFrames, n, count - 1 - n});
        const auto level = static_cast<std::int32_t>(ToneAmplitude * fade / ToneFadeFrames);
        const bool high = n * frequency % ToneRate < ToneRate / 2;
        sound.Samples[static_cast<std::size_t>(n)] =
            static_cast<std::int16_t>(high ? level : -level);
    }
    return sound;
}

} // namespace
} // namespace graph::detail

GraphSound ToneSound(std::int32_t frequency, std::int32_t milliseconds) {
    using namespace graph::detail;
    if (frequency < ToneFrequencyLowest || frequency > ToneFrequencyHighest || milliseconds < 0 ||
        milliseconds > ToneLongestMs)
        return {};
    try {
        return Tone(frequency, milliseconds);
    } catch (const std::bad_alloc&) {
        return {};
    }
}
