// Times the mixer against the plainest loop that gives the same output: 16
// voices at 44100 Hz (8 mono, 8 stereo) mixed into one second of 44100 Hz
// stereo, in the mixer thread's 441-frame buffers, against one pass that
// sums the same samples for each output sample and clamps it. Prints the
// medians and the ratio (library / raw) in the benchmark table's format.
#include "Mixer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t Voices = 16;
constexpr std::size_t Frames = 44100;
constexpr std::size_t BufferFrames = 441;
constexpr int Runs = 31;
constexpr double Target = 1.5;

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<GraphSound> MakeSounds() {
    std::vector<GraphSound> sounds;
    for (std::size_t v = 0; v < Voices; ++v) {
        const std::int32_t channels = v % 2 ? 2 : 1;
        GraphSound sound{44100, channels, {}};
        for (std::size_t i = 0; i < Frames * static_cast<std::size_t>(channels); ++i)
            sound.Samples.push_back(static_cast<std::int16_t>((i * (v + 7) * 2654435761u) >> 17));
        sounds.push_back(std::move(sound));
    }
    return sounds;
}

// The voices, as StartSound leaves them, start from their first frame.
void Library(std::vector<graph::detail::Voice>& voices, std::vector<std::int16_t>& out) {
    using namespace graph::detail;
    for (Voice& voice : voices)
        voice.Frame = 0;
    std::int32_t mix[2 * BufferFrames];
    for (std::size_t at = 0; at < Frames; at += BufferFrames) {
        std::fill(std::begin(mix), std::end(mix), 0);
        for (Voice& voice : voices)
            AddVoice(voice, mix, BufferFrames);
        ClampMix(mix, out.data() + 2 * at, 2 * BufferFrames);
    }
}

// Frame by frame, each voice read through its own pointer and stride.
void Raw(const std::vector<GraphSound>& sounds, std::vector<std::int16_t>& out) {
    const std::int16_t* samples[Voices];
    std::size_t strides[Voices];
    for (std::size_t v = 0; v < Voices; ++v) {
        samples[v] = sounds[v].Samples.data();
        strides[v] = static_cast<std::size_t>(sounds[v].Channels);
    }
    for (std::size_t frame = 0; frame < Frames; ++frame) {
        std::int32_t left = 0, right = 0;
        for (std::size_t v = 0; v < Voices; ++v) {
            const std::int16_t* at = samples[v] + frame * strides[v];
            left += at[0];
            right += at[strides[v] - 1];
        }
        out[2 * frame] = static_cast<std::int16_t>(std::clamp(left, -32768, 32767));
        out[2 * frame + 1] = static_cast<std::int16_t>(std::clamp(right, -32768, 32767));
    }
}

} // namespace

int main() {
    const std::vector<GraphSound> sounds = MakeSounds();
    std::vector<graph::detail::Voice> voices(sounds.size());
    for (std::size_t v = 0; v < sounds.size(); ++v)
        voices[v].Sound = sounds[v];
    std::vector<std::int16_t> library(2 * Frames), raw(2 * Frames);
    std::vector<double> libraryTimes, rawTimes;
    for (int run = 0; run < Runs; ++run) {
        double start = Now();
        Library(voices, library);
        libraryTimes.push_back(Now() - start);
        start = Now();
        Raw(sounds, raw);
        rawTimes.push_back(Now() - start);
    }
    if (library != raw) {
        std::fprintf(stderr, "sound_bench: the mixer and the plain loop disagree\n");
        return 1;
    }
    const double ratio = Median(libraryTimes) / Median(rawTimes);
    std::printf("| operation (library / raw) | library | raw | ratio | target |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    std::printf("| mixing 16 voices, 1 s of 44100 Hz stereo / a plain sum-and-clamp loop | %.1f ms "
                "| %.1f ms | %.3f | %s %.2f |\n",
                Median(libraryTimes) * 1e3, Median(rawTimes) * 1e3, ratio,
                ratio <= Target ? "<=" : "MISSED", Target);
    return 0;
}
