// sound_play_scenario CASE OUTPUT [INPUT...]: plays through the audio device
// that play.sh gives the process (ALSA writing the stream to OUTPUT, raw
// 44100 Hz 16-bit stereo) and compares OUTPUT with a model of the mixer, or
// checks what the case names. Exit status 0 when the case holds; otherwise 1,
// with the first difference on standard output.
//
// The file has no clock (the null device takes samples faster than real
// time), so the cases compare sample counts, never durations. A model is
// aligned at its first sample that is not zero.
#include "PrivateMemory.h"
#include "Sound.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using Frames = std::vector<std::int16_t>; // left, right, left, ...
using graph::detail::FramesHandedAtStop;
using graphtest::PrivateBytes;

// 441 frames are 10 ms at 44100 Hz. SixteenVoices checks that voices start on multiples of it,
// Mixed steps its search by it, and the silence checks allow this much after a sound's end.
constexpr std::size_t BufferFrames = 441;

// Prints the reason and gives 1, so a case can end with return Fail(...) and main passes that on
// as the exit status. The arguments are read by the format alone, so each must have the type its
// specifier names: %zu for a size_t, %d for an int32.
int Fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::printf("\n");
    return 1;
}

// Path of the file the device writes. main sets it before it runs a case, and ReadOutput and
// OutputOf read it from here.
std::string output;

// Reads the whole file as it is now, while the device may still be adding to it.
Frames ReadOutput() {
    // Binary mode matters on Windows: text mode would turn CR LF pairs into LF and stop at a 0x1A
    // byte, shifting or cutting the samples.
    std::ifstream in(output, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // Keeps whole 4-byte frames only, since the file may be caught in the middle of a write: 10
    // bytes give 10 / 4 * 2 = 4 samples. An even count lets the callers index left and right of
    // every frame.
    Frames frames(bytes.size() / 4 * 2);
    // Low byte first. The casts to unsigned char stop a low byte of 0xFF from being extended to
    // -1, which would overwrite the high byte in the OR.
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                              static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return frames;
}

// The output once it holds `frames` frames, 10 s at most.
Frames OutputOf(std::size_t frames) {
    // Running out of tries is no error here: the caller gets what there is and has to check the
    // size itself.
    for (int i = 0; i < 1000; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // A file that does not exist yet fails this call and is simply tried again.
        if (GetFileAttributesExA(output.c_str(), GetFileExInfoStandard, &data) &&
            data.nFileSizeLow / 4 >= frames)
            break;
        Sleep(10);
    }
    return ReadOutput();
}

// Polls every 5 ms until the voice has ended; false means that it still played after ms
// milliseconds. The output file may lag behind, so the cases call OutputOf afterwards and wait for
// the frames themselves.
bool EndsWithin(std::int32_t voice, DWORD ms) {
    const ULONGLONG start = GetTickCount64();
    while (SoundPlaying(voice)) {
        if (GetTickCount64() - start > ms)
            return false;
        Sleep(5);
    }
    return true;
}

// Gives a frame, not a sample: a first sound at index 5, the right channel of frame 2, gives 5 / 2
// = 2. With nothing but zeros it gives the number of frames, one past the last.
std::size_t FirstNonZero(const Frames& frames) {
    const auto found = std::find_if(frames.begin(), frames.end(), [](std::int16_t s) { return s; });
    return static_cast<std::size_t>(found - frames.begin()) / 2;
}

// Mono samples to both channels.
Frames Both(const std::vector<std::int16_t>& mono) {
    Frames frames;
    for (const std::int16_t sample : mono) {
        frames.push_back(sample);
        frames.push_back(sample);
    }
    return frames;
}

// Compares the output, from its first sample that is not zero, with a model
// (aligned at its own first such sample), within tolerance; then checks that
// nothing but silence follows the model, one buffer on.
int MatchesModel(const Frames& out, const Frames& model, int tolerance) {
    // The model's own leading zeros have to be counted too. A tone's sample 0 is zero, so its
    // model starts at 1; an output whose first sound is at frame 442 then has offset 441.
    const std::size_t modelStart = FirstNonZero(model);
    const std::size_t outStart = FirstNonZero(out);
    // Has to come before the subtraction below, which is unsigned and would wrap to a huge offset.
    if (outStart < modelStart)
        return Fail("the output starts %zu frames before the model", modelStart - outStart);
    const std::size_t offset = outStart - modelStart;
    const std::size_t frames = model.size() / 2;
    // Keeps the loop below inside the output. A silent output ends here as well: its first sound
    // counts as one past its last frame, which leaves no room for a model that holds any sound.
    if (out.size() / 2 < offset + frames)
        return Fail("the output holds %zu frames; the model ends at %zu", out.size() / 2,
                    offset + frames);
    for (std::size_t i = 0; i < model.size(); ++i) {
        // Both samples are promoted to int, so even 32767 against -32768 gives a plain difference
        // of 65535 with no overflow.
        if (std::abs(out[offset * 2 + i] - model[i]) > tolerance)
            return Fail("frame %zu channel %zu: %d, the model %d", i / 2, i % 2,
                        out[offset * 2 + i], model[i]);
    }
    // The buffer right after the model is skipped, not compared. When the output ends before that
    // point, the loop does not run at all.
    for (std::size_t i = (offset + frames + BufferFrames) * 2; i < out.size(); ++i) {
        if (out[i])
            return Fail("frame %zu after the model's end is %d, not silence", i / 2 - offset,
                        out[i]);
    }
    std::printf("%zu frames as the model, from frame %zu of %zu\n", frames, offset, out.size() / 2);
    return 0;
}

// ToneSound as Graph.h states it.
std::vector<std::int16_t> ToneModel(std::int32_t frequency, std::int32_t milliseconds) {
    // 44.1 samples a millisecond in whole numbers, rounded down: 7 ms give 3087 / 10 = 308
    // samples.
    const std::int64_t count = std::int64_t{milliseconds} * 441 / 10;
    std::vector<std::int16_t> samples;
    for (std::int64_t n = 0; n < count; ++n) {
        // The level follows the distance to the nearer end, up to 220 samples. Sample 0 and the
        // last one are 0, sample 110 has 8192 * 110 / 220 = 4096, and from sample 220 the level is
        // full.
        const std::int64_t level = 8192 * std::min<std::int64_t>({220, n, count - 1 - n}) / 220;
        // A square wave: the remainder is the phase, and its first half is positive. At 440 Hz
        // sample 50 has phase 22000 and is still positive; sample 51 has 22440 and is negative.
        samples.push_back(
            static_cast<std::int16_t>(n * frequency % 44100 < 22050 ? level : -level));
    }
    return samples;
}

// Checks one second of 440 Hz twice: sample by sample against ToneModel, then by measuring
// frequency, peak, length and fades on the output, so that a mistake in the model itself would
// show too. The measurements rely on MatchesModel having passed first: it ensures that the frames
// they index exist.
int Tone() {
    const std::int32_t voice = StartSound(ToneSound(440, 1000), false);
    if (voice <= 0)
        return Fail("StartSound gave %d", voice);
    if (!EndsWithin(voice, 10000))
        return Fail("the tone still plays after 10 s");
    const Frames model = Both(ToneModel(440, 1000));
    const Frames out = OutputOf(44100 + BufferFrames);
    if (MatchesModel(out, model, 0))
        return 1;
    // What the model holds, measured on the output itself.
    const std::size_t start = FirstNonZero(out) - 1;
    std::vector<std::size_t> rising;
    std::int16_t peak = 0;
    std::size_t last = 0;
    for (std::size_t t = start; t < start + 44100; ++t) {
        const std::int16_t left = out[2 * t];
        peak = std::max<std::int16_t>(peak, left);
        if (left)
            last = t;
        // Counts direct jumps from negative to positive. The tone has 440 periods, but the first
        // begins at the tone's start with no negative sample before it, which leaves 439
        // crossings.
        if (t > start && out[2 * (t - 1)] < 0 && left > 0)
            rising.push_back(t);
    }
    // 439 crossings enclose 438 periods. They run from sample 101 to sample 44000, so the result
    // is 438 * 44100 / 43899, about 440.005 Hz.
    const double frequency = static_cast<double>(rising.size() - 1) * 44100 /
                             static_cast<double>(rising.back() - rising.front());
    std::printf("%zu rising crossings, %.3f Hz, peak %d, %zu samples from first to last sound\n",
                rising.size(), frequency, peak, last - start);
    if (std::abs(frequency - 440) > 1 || rising.size() != 439)
        return Fail("%.3f Hz from %zu rising crossings", frequency, rising.size());
    if (peak != 8192)
        return Fail("peak %d, not 8192", peak);
    // Sample 44099, the last, is zero again, so the last sound is sample 44098 counted from the
    // tone's start.
    if (last - start != 44098)
        return Fail("the tone spans %zu samples, not 44098", last - start);
    // The fade: 220 samples to full level.
    if (std::abs(out[2 * (start + 219)]) != 8192 * 219 / 220 ||
        std::abs(out[2 * (start + 220)]) != 8192 ||
        std::abs(out[2 * (start + 44100 - 221)]) != 8192 || out[2 * (start + 44099)] != 0)
        return Fail("the fades are not 220 samples long");
    return 0;
}

// Reads little-endian samples without regard to frames; an odd last byte is dropped. Wav uses the
// result as interleaved stereo.
std::vector<std::int16_t> ReadRaw16(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return samples;
}

// A 44100 Hz stereo WAV made by sox, against sox's own dump of its samples.
// The program changes and frees its sound at once: the library plays its own
// copy.
int Wav(const std::string& wav, const std::string& raw) {
    GraphSound sound = LoadSound(wav);
    const Frames model = ReadRaw16(raw);
    // At 44100 Hz in stereo the samples should reach the output unchanged, which is what allows a
    // tolerance of 0 below. An empty dump would leave nothing to compare.
    if (sound.SampleRate != 44100 || sound.Channels != 2 || model.empty())
        return Fail("%s: %d Hz, %d channels", wav.c_str(), sound.SampleRate, sound.Channels);
    const std::int32_t voice = StartSound(sound, false);
    // Ones are written before the memory is given up, so a mixer that still read this buffer would
    // put them into the output and miss the model.
    std::fill(sound.Samples.begin(), sound.Samples.end(), std::int16_t{1});
    sound = GraphSound{};
    if (voice <= 0 || !EndsWithin(voice, 10000))
        return Fail("the WAV did not play to its end (voice %d)", voice);
    return MatchesModel(OutputOf(model.size() / 2 + BufferFrames), model, 0);
}

// One sample of a sine around an offset, rounded to the nearest integer. Amplitude plus the
// offset's size has to stay within 32767 for the cast; the largest pair used here is 20000 and
// 8000.
std::int16_t Wave(double amplitude, double frequency, double rate, std::size_t n, double offset) {
    return static_cast<std::int16_t>(std::lround(
        amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(n) / rate) +
        offset));
}

// Two voices started one after the other: the second may start a few buffers
// later, so the model is searched for that start.
int Mixed() {
    GraphSound a{44100, 1, {}}, b{44100, 2, {}};
    // The levels are chosen to overflow when added: the left channel can reach 23000 + 24000 =
    // 47000. The offset of 1000 makes the very first frame of the mix nonzero, so the model lines
    // up with the first sound in the output.
    for (std::size_t n = 0; n < 13230; ++n)
        a.Samples.push_back(Wave(22000, 300, 44100, n, 1000));
    for (std::size_t n = 0; n < 8820; ++n) {
        b.Samples.push_back(Wave(24000, 500, 44100, n, 0));
        b.Samples.push_back(Wave(-20000, 700, 44100, n, -8000));
    }
    const std::int32_t first = StartSound(a, false);
    const std::int32_t second = StartSound(b, false);
    if (first <= 0 || second <= first)
        return Fail("voices %d and %d", first, second);
    if (!EndsWithin(first, 10000) || !EndsWithin(second, 10000))
        return Fail("the voices did not end");
    // Waits for 40 buffers beyond the first voice, room for silence in front and for a second
    // voice that ends later.
    const Frames out = OutputOf(13230 + 40 * BufferFrames);
    // Tries starts 0 to 20 buffers late. Whole buffers are enough, since voices join the mix at a
    // buffer's start, which SixteenVoices checks.
    for (std::size_t delay = 0; delay <= 20 * BufferFrames; delay += BufferFrames) {
        Frames model;
        std::size_t clamped = 0;
        // The model lasts until the later voice ends. Up to a delay of 4410 frames that is the
        // first voice, at 13230; beyond it, the second.
        for (std::size_t n = 0; n < std::max<std::size_t>(13230, delay + 8820); ++n) {
            for (std::size_t c = 0; c < 2; ++c) {
                long sum = n < 13230 ? a.Samples[n] : 0;
                // The first test guards the second: n - delay is unsigned and would wrap for
                // frames before the second voice's start.
                if (n >= delay && n - delay < 8820)
                    sum += b.Samples[2 * (n - delay) + c];
                // The limit applies to the sum, not to each voice: 23000 + 24000 = 47000 becomes
                // 32767. Each sample that changes is counted, to prove that the case reaches the
                // limit.
                const long kept = std::clamp(sum, -32768L, 32767L);
                clamped += kept != sum;
                model.push_back(static_cast<std::int16_t>(kept));
            }
        }
        const std::size_t offset = FirstNonZero(out);
        // The end is cut to the output's size so that no iterator passes it. A range cut short
        // differs in length from the model, and std::equal is then false.
        if (std::equal(model.begin(), model.end(),
                       out.begin() + static_cast<std::ptrdiff_t>(2 * offset),
                       out.begin() + static_cast<std::ptrdiff_t>(
                                         std::min(out.size(), 2 * offset + model.size()))) &&
            out.size() >= 2 * offset + model.size()) {
            std::printf("the second voice %zu frames later; %zu samples clamped\n", delay, clamped);
            // Without a clamped sample the case would not have tested the limit, so that fails.
            // MatchesModel compares again and adds the check for silence after the end.
            return clamped ? MatchesModel(out, model, 0) : Fail("nothing clamped");
        }
    }
    return Fail("no start of the second voice gives the model");
}

// A sound at another rate against the stated interpolation, within 1.
int Converted(std::int32_t rate) {
    GraphSound sound{rate, 2, {}};
    // A quarter of a second: 5512 frames at 22050 Hz, 12000 at 48000 Hz.
    const std::size_t count = static_cast<std::size_t>(rate) / 4;
    // Different waves left and right show swapped channels, and the offsets of 3000 and -2000 make
    // frame 0 nonzero for the alignment.
    for (std::size_t n = 0; n < count; ++n) {
        sound.Samples.push_back(Wave(15000, 440, rate, n, 3000));
        sound.Samples.push_back(Wave(-12000, 1000, rate, n, -2000));
    }
    const std::int32_t voice = StartSound(sound, false);
    if (voice <= 0 || !EndsWithin(voice, 10000))
        return Fail("the sound did not play to its end (voice %d)", voice);
    Frames model;
    // Output frame k reads the sound at k * rate / 44100, split into a whole frame and a fraction
    // without accumulating error. At 22050 Hz, k = 3 gives 66150: frame 1 and a half. The end
    // comes when the whole part passes the last frame, here at k = 11024.
    for (std::uint64_t k = 0;; ++k) {
        const std::uint64_t position = k * static_cast<std::uint64_t>(rate);
        const std::size_t i = position / 44100;
        if (i >= count)
            break;
        const double fraction = static_cast<double>(position % 44100) / 44100;
        // The last frame has no successor and is held, so nothing past the samples is read.
        const std::size_t next = i + 1 < count ? i + 1 : i;
        for (std::size_t c = 0; c < 2; ++c)
            model.push_back(
                static_cast<std::int16_t>(std::lround(sound.Samples[2 * i + c] * (1 - fraction) +
                                                      sound.Samples[2 * next + c] * fraction)));
    }
    // The tolerance of 1 covers halves: lround takes -0.5 to -1, while the mixer rounds halves
    // upward, to 0, as SoundValuesTest.cpp expects.
    return MatchesModel(OutputOf(model.size() / 2 + BufferFrames), model, 1);
}

// A looped sound, stopped: whole loops plus a part, each sample exact, up to
// the frames handed to the device when StopSound ran.
int Loop() {
    std::vector<std::int16_t> loop;
    // A thousand different values from -15000 to 15000, so a skipped or repeated frame shows at
    // once. The first is not zero, and a length of 1000 makes the loop wrap inside buffers of 441
    // frames.
    for (int n = 0; n < 1000; ++n)
        loop.push_back(static_cast<std::int16_t>(n * 7919 % 30001 - 15000));
    const std::int32_t voice = StartSound(GraphSound{44100, 1, loop}, true);
    if (voice <= 0)
        return Fail("StartSound gave %d", voice);
    Sleep(300);
    if (!SoundPlaying(voice))
        return Fail("the loop ended by itself");
    StopSound(voice);
    // Read right after the stop, before another sound could be started or stopped.
    const std::uint64_t handed = FramesHandedAtStop();
    if (SoundPlaying(voice))
        return Fail("the loop plays on after StopSound");
    const Frames out = OutputOf(handed + BufferFrames);
    std::printf("%llu frames handed: %llu loops and %llu frames\n",
                static_cast<unsigned long long>(handed),
                static_cast<unsigned long long>(handed / 1000),
                static_cast<unsigned long long>(handed % 1000));
    // At least three whole loops have to be heard for the wrap to be tested. The second test keeps
    // the comparison below inside the output.
    if (handed < 3000 || out.size() / 2 < handed)
        return Fail("%zu frames in the output", out.size() / 2);
    // No alignment here: frame 0 of the output has to be the loop's first frame, so silence in
    // front fails the case.
    for (std::size_t n = 0; n < handed; ++n) {
        for (std::size_t c = 0; c < 2; ++c) {
            if (out[2 * n + c] != loop[n % 1000])
                return Fail("frame %zu: %d, the loop %d", n, out[2 * n + c], loop[n % 1000]);
        }
    }
    // One buffer after the stop is left unchecked; from there on only silence may follow.
    for (std::size_t i = 2 * (handed + BufferFrames); i < out.size(); ++i) {
        if (out[i])
            return Fail("frame %zu, after the stop, is not silence", i / 2);
    }
    return 0;
}

// Sixteen voices of one level each: the output counts, frame by frame, how
// many play. The seventeenth is refused.
int SixteenVoices() {
    // Sixteen voices add up to 16000, below the 16-bit limit, so sample / 1000 is the number of
    // voices playing in that frame.
    constexpr std::int16_t level = 1000;
    constexpr std::size_t length = 8820;
    const GraphSound sound{44100, 1, std::vector<std::int16_t>(length, level)};
    std::vector<std::int32_t> voices;
    // All seventeen calls have to fall within the 200 ms that the first voice lasts; otherwise a
    // place would be free again and the last call would not be refused.
    for (std::size_t i = 0; i < 16; ++i)
        voices.push_back(StartSound(sound, false));
    const std::int32_t refused = StartSound(sound, false);
    for (std::size_t i = 0; i < voices.size(); ++i) {
        // The first number is compared with 0 and each later one with its predecessor: voices are
        // positive and rise.
        if (voices[i] <= (i ? voices[i - 1] : 0))
            return Fail("voice %zu is numbered %d", i, voices[i]);
    }
    if (refused != 0)
        return Fail("the seventeenth voice got %d", refused);
    for (const std::int32_t voice : voices) {
        if (!EndsWithin(voice, 10000))
            return Fail("voice %d did not end", voice);
    }
    // The extra frames bring the silence after the last voice into the file; without it the final
    // step down to 0 would not be counted.
    const Frames out = OutputOf(length + 40 * BufferFrames);
    const std::size_t start = FirstNonZero(out);
    long playing = 0, starts = 0, ends = 0, most = 0;
    std::vector<std::size_t> startsAt, endsAt;
    for (std::size_t n = start; n < out.size() / 2; ++n) {
        if (out[2 * n] != out[2 * n + 1] || out[2 * n] % level)
            return Fail("frame %zu: %d, %d", n, out[2 * n], out[2 * n + 1]);
        const long now = out[2 * n] / level;
        // A rise from 2 to 5 records three starts at this frame.
        for (long i = playing; i < now; ++i)
            startsAt.push_back(n - start);
        // An end is recorded as the start it implies, one voice length earlier. The voices are
        // equally long and end in the order they began, so the two lists agree exactly when each
        // voice played all its frames.
        for (long i = now; i < playing; ++i)
            endsAt.push_back(n - start - length);
        starts += std::max(0L, now - playing);
        ends += std::max(0L, playing - now);
        most = std::max(most, now);
        playing = now;
    }
    std::printf("%ld voices started, %ld ended, %ld at once\n", starts, ends, most);
    if (starts != 16 || ends != 16 || most != 16 || startsAt != endsAt)
        return Fail("not 16 whole voices of %zu frames at once", length);
    // The positions count from the first voice's start, so multiples of 441 mean that every later
    // voice joined at a buffer's start.
    for (const std::size_t at : startsAt) {
        if (at % BufferFrames)
            return Fail("a voice starts %zu frames in, inside a buffer", at);
    }
    return 0;
}

// Without a device StartSound has to give 0 within a second rather than wait for one. PlayTone is
// called after the time is taken and only has to return.
int NoDevice() {
    const ULONGLONG start = GetTickCount64();
    const std::int32_t voice = StartSound(ToneSound(440, 100), false);
    const ULONGLONG spent = GetTickCount64() - start;
    PlayTone(440, 100);
    std::printf("StartSound gave %d in %llu ms\n", voice, spent);
    if (voice != 0 || spent >= 1000)
        return Fail("StartSound without a device gave %d after %llu ms", voice, spent);
    return 0;
}

// The ids of the process's threads.
std::set<DWORD> ThreadIds() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    // Thread32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    std::set<DWORD> ids;
    // The snapshot holds the threads of the whole system, whatever process id it was given, so the
    // owner has to be compared.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ids.insert(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return ids;
}

std::size_t Threads() {
    return ThreadIds().size();
}

// Wine's handle count is always 0; a leak shows as the next free handle
// value moving on.
UINT_PTR NextHandle() {
    const HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Closed at once, so the probe itself takes up nothing; the value is returned only as a number
    // to compare.
    CloseHandle(probe);
    return reinterpret_cast<UINT_PTR>(probe);
}

// Starts and stops a voice ten thousand times and compares memory, threads and handles with values
// taken after a warm-up, so that what is set up only once does not count as left behind.
int Cycles() {
    const GraphSound tone = ToneSound(880, 20);
    std::int32_t last = 0;
    // True when the voice's number is above all before it. A refused start gives 0, which is never
    // above last, so it fails the cycle as well.
    const auto cycle = [&] {
        const std::int32_t voice = StartSound(tone, false);
        StopSound(voice);
        const bool fresh = voice > last;
        last = voice;
        return fresh;
    };
    for (int i = 0; i < 100; ++i) {
        if (!cycle())
            return Fail("warm-up cycle %d: voice %d", i, last);
    }
    // Wine's audio driver starts threads of its own once the device plays,
    // later on a busy machine: the count starts once they have settled.
    const std::int32_t played = StartSound(tone, false);
    if (!EndsWithin(played, 10000))
        return Fail("the warm-up tone did not end");
    last = played;
    std::set<DWORD> settled = ThreadIds();
    // Settled means ten equal snapshots in a row, about a second without change. After 100 rounds,
    // some 10 s, the case goes on regardless.
    for (int quiet = 0, i = 0; quiet < 10 && i < 100; ++i) {
        Sleep(100);
        const std::set<DWORD> now = ThreadIds();
        quiet = now == settled ? quiet + 1 : 0;
        settled = now;
    }
    const std::size_t memory = PrivateBytes(), threads = Threads();
    const UINT_PTR handle = NextHandle();
    for (int i = 0; i < 10000; ++i) {
        if (!cycle())
            return Fail("cycle %d: voice %d not new", i, last);
    }
    const std::size_t memoryAfter = PrivateBytes(), threadsAfter = Threads();
    const UINT_PTR handleAfter = NextHandle();
    std::printf("10000 cycles: private memory %zu -> %zu, threads %zu -> %zu, next handle %#llx -> "
                "%#llx\n",
                memory, memoryAfter, threads, threadsAfter, static_cast<unsigned long long>(handle),
                static_cast<unsigned long long>(handleAfter));
    // Memory may grow by 1 MiB, about 105 bytes a cycle, so a larger loss in each cycle shows.
    // Threads and the handle value have to be the same as before.
    if (memoryAfter > memory + (1u << 20) || threadsAfter != threads || handleAfter != handle)
        return Fail("the cycles left something behind");
    return 0;
}

// What plays when main returns must have stopped once GraphStop has run, and
// the threads that the first StartSound made (the mixer's, and Wine's audio
// threads for the device) must have ended with the device closed: Wine 8's
// winmm keeps one thread of its own for good. An object made before the
// library's own start-up object (init_priority) is destroyed after it, so
// after GraphStop.
std::int32_t playingAtEnd = 0;

struct CheckedAtEnd {
    // Filled by EndWhilePlaying before and after its first StartSound; the difference is the set
    // of threads that came with the sound.
    std::set<DWORD> threadsBeforeSound, threadsWithSound;
    CheckedAtEnd() = default;
    // A copy's destructor would run the check a second time, at the wrong moment.
    CheckedAtEnd(const CheckedAtEnd&) = delete;
    CheckedAtEnd& operator=(const CheckedAtEnd&) = delete;
    ~CheckedAtEnd() {
        // Zero in every other case, and when EndWhilePlaying fails, so the check then does
        // nothing.
        if (!playingAtEnd)
            return;
        const std::set<DWORD> now = ThreadIds();
        std::size_t alive = 0;
        for (const DWORD id : threadsWithSound)
            alive += !threadsBeforeSound.contains(id) && now.contains(id);
        const bool playing = SoundPlaying(playingAtEnd);
        // One new thread may live on, the one that winmm keeps.
        if (playing || alive > 1) {
            std::printf("after GraphStop: voice %d %s, %zu of the sound's %zu threads alive\n",
                        playingAtEnd, playing ? "plays on" : "stopped", alive,
                        threadsWithSound.size() - threadsBeforeSound.size());
            std::fflush(stdout);
            // main has already returned its status, so only ending the process here can change it.
            // TerminateProcess does not flush stdio, hence the fflush before it. Status 3 is
            // distinct from those main returns.
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
};

// The low number also puts this object before the file's ordinary globals, so they are destroyed
// before it: its destructor may use its own members and the plain integer playingAtEnd, but not
// the string output.
__attribute__((init_priority(101))) CheckedAtEnd checkedAtEnd;

// Ends main while a looped sound plays; play.sh times the exit from the marker.
int EndWhilePlaying(bool shown, const std::string& marker) {
    if (shown)
        ShowGraph();
    // Taken after ShowGraph, so that threads of the window are not counted as the sound's.
    checkedAtEnd.threadsBeforeSound = ThreadIds();
    const std::int32_t voice = StartSound(ToneSound(330, 60000), true);
    // Gives the sound's threads time to appear before the second snapshot.
    Sleep(300);
    checkedAtEnd.threadsWithSound = ThreadIds();
    StartSound(ToneSound(440, 60000), false);
    Sleep(200);
    if (!SoundPlaying(voice))
        return Fail("nothing plays");
    // Arms the check in checkedAtEnd, and only once a sound is known to play.
    playingAtEnd = voice;
    // The temporary stream is closed at the end of this statement, so the marker is written before
    // main returns.
    std::ofstream(marker) << "main returns\n";
    return 0;
}

// Closes the window as a user would. The sound has to be stopped by the time GraphOpen turns
// false, and a later StartSound gives 0, unlike after CloseGraph, where AfterCloseGraph expects a
// new voice.
int ClosedWindow() {
    const std::int32_t voice = StartSound(ToneSound(440, 60000), true);
    if (voice <= 0)
        return Fail("StartSound gave %d", voice);
    PostMessageA(graph::detail::CurrentWindow(), WM_CLOSE, 0, 0);
    // PostMessageA returns before the message is handled, so this waits up to 3 s for the window
    // to go.
    for (int i = 0; i < 300 && GraphOpen(); ++i)
        Sleep(10);
    if (GraphOpen())
        return Fail("the window is still open");
    if (SoundPlaying(voice))
        return Fail("the sound plays on with the window gone");
    const std::int32_t after = StartSound(ToneSound(440, 100), false);
    return after == 0 ? 0 : Fail("StartSound from a closed window gave %d", after);
}

// CloseGraph has to stop the sound before it returns, hence no waiting here. Sound stays
// available: the next voice gets a higher number and plays to its end.
int AfterCloseGraph() {
    const std::int32_t voice = StartSound(ToneSound(440, 60000), true);
    CloseGraph();
    if (voice <= 0 || SoundPlaying(voice))
        return Fail("voice %d plays on after CloseGraph", voice);
    const std::int32_t again = StartSound(ToneSound(440, 100), false);
    if (again <= voice || !EndsWithin(again, 10000))
        return Fail("after CloseGraph, voice %d", again);
    return 0;
}

} // namespace

// Status 2 marks a wrong call, apart from the 1 of a failed case.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sound_play_scenario CASE OUTPUT [INPUT...]\n");
        return 2;
    }
    output = argv[2];
    // Inputs not given become empty strings; a std::string must not be made from a null pointer.
    const std::string first = argc > 3 ? argv[3] : "", second = argc > 4 ? argv[4] : "";
    // The lambdas hold first and second by reference, which is fine as long as they run inside
    // main.
    const std::map<std::string, std::function<int()>> cases = {
        {"tone", Tone},
        {"wav", [&] { return Wav(first, second); }},
        {"mixed", Mixed},
        {"converted_22050", [] { return Converted(22050); }},
        {"converted_48000", [] { return Converted(48000); }},
        {"loop", Loop},
        {"voices_16", SixteenVoices},
        {"no_device", NoDevice},
        {"cycles", Cycles},
        {"end_shown", [&] { return EndWhilePlaying(true, first); }},
        {"end_hidden", [&] { return EndWhilePlaying(false, first); }},
        {"closed_window", ClosedWindow},
        {"close_graph", AfterCloseGraph},
    };
    const auto found = cases.find(argv[1]);
    if (found == cases.end()) {
        std::fprintf(stderr, "no case %s\n", argv[1]);
        return 2;
    }
    const int status = found->second();
    std::fflush(stdout);
    return status;
}
