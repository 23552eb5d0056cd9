// The mixing rule: mono to both channels, another rate by linear
// interpolation between the two source frames around the position, the sum
// clamped to 16 bits. A 44100 Hz voice is added frame for frame, with no
// arithmetic beyond the sum, so it reaches the device unchanged.
#include "Mixer.h"

#include <algorithm>

namespace graph::detail {
namespace {

std::size_t FrameCount(const GraphSound& sound) {
    return sound.Samples.size() / static_cast<std::size_t>(sound.Channels);
}

// The same rate: the samples are added as they are.
std::size_t AddDirect(Voice& voice, std::int32_t* mix, std::size_t frames) {
    const std::size_t count = FrameCount(voice.Sound);
    const std::int16_t* samples = voice.Sound.Samples.data();
    const bool stereo = voice.Sound.Channels == 2;
    std::size_t done = 0;
    while (done < frames) {
        if (voice.Frame >= count) {
            if (!voice.Loop)
                break;
            voice.Frame = 0;
        }
        const std::size_t take = std::min(frames - done, count - voice.Frame);
        std::int32_t* out = mix + 2 * done;
        if (stereo) {
            const std::int16_t* in = samples + 2 * voice.Frame;
            for (std::size_t i = 0; i < 2 * take; ++i)
                out[i] += in[i];
        } else {
            const std::int16_t* in = samples + voice.Frame;
            for (std::size_t i = 0; i < take; ++i) {
                out[2 * i] += in[i];
                out[2 * i + 1] += in[i];
            }
        }
        voice.Frame += take;
        done += take;
    }
    return done;
}

// round((a * (44100 - phase) + b * phase) / 44100), halves upward.
std::int32_t Between(std::int32_t a, std::int32_t b, std::int32_t phase) {
    const std::int64_t sum =
        std::int64_t{a} * (MixRate - phase) + std::int64_t{b} * phase + MixRate / 2;
    const std::int64_t quotient = sum / MixRate;
    return static_cast<std::int32_t>(sum % MixRate < 0 ? quotient - 1 : quotient);
}

std::size_t AddConverted(Voice& voice, std::int32_t* mix, std::size_t frames) {
    const std::size_t count = FrameCount(voice.Sound);
    const std::int16_t* samples = voice.Sound.Samples.data();
    const auto channels = static_cast<std::size_t>(voice.Sound.Channels);
    const std::int32_t rate = voice.Sound.SampleRate;
    std::size_t done = 0;
    for (; done < frames; ++done) {
        if (voice.Frame >= count) {
            if (!voice.Loop)
                break;
            voice.Frame %= count;
        }
        // Past the last frame a looped voice goes on with its first, another
        // holds its last.
        const std::size_t next =
            voice.Frame + 1 < count ? voice.Frame + 1 : (voice.Loop ? 0 : voice.Frame);
        const std::int16_t* at = samples + voice.Frame * channels;
        const std::int16_t* after = samples + next * channels;
        const std::int32_t left = Between(at[0], after[0], voice.Phase);
        const std::int32_t right = channels == 2 ? Between(at[1], after[1], voice.Phase) : left;
        mix[2 * done] += left;
        mix[2 * done + 1] += right;
        voice.Phase += rate;
        voice.Frame += static_cast<std::size_t>(voice.Phase / MixRate);
        voice.Phase %= MixRate;
    }
    return done;
}

} // namespace

bool VoiceEnded(const Voice& voice) {
    const std::size_t count = FrameCount(voice.Sound);
    return count == 0 || (!voice.Loop && voice.Frame >= count);
}

std::size_t AddVoice(Voice& voice, std::int32_t* mix, std::size_t frames) {
    if (FrameCount(voice.Sound) == 0)
        return 0;
    return voice.Sound.SampleRate == MixRate ? AddDirect(voice, mix, frames)
                                             : AddConverted(voice, mix, frames);
}

void ClampMix(const std::int32_t* mix, std::int16_t* out, std::size_t samples) {
    for (std::size_t i = 0; i < samples; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
}

} // namespace graph::detail
