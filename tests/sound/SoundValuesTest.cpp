// Sounds as values: ToneSound against the formula Graph.h states, the WAV
// reader's rules on small hand-made files, SaveSound's failure rules, and
// the mixing rule on voices of a few frames.
#include "FileSupport.h"
#include "Mixer.h"
#include "TestSupport.h"
#include "WavFiles.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace soundtest;

// ToneSound's formula as Graph.h writes it.
std::int16_t ToneSample(std::int64_t n, std::int64_t count, std::int32_t frequency) {
    // Distance to the nearer end, at most 220: sample 1 gives a level of 8192 / 220 = 37, and the
    // first and last samples give 0.
    const std::int64_t fade = std::min<std::int64_t>({220, n, count - 1 - n});
    const std::int64_t level = 8192 * fade / 220;
    // The remainder is the phase within the period; its first half is positive. The product needs
    // 64 bits, as 2645999 * 20000 in the longest case shows.
    return static_cast<std::int16_t>(n * frequency % 44100 < 22050 ? level : -level);
}

// A tone and what it should give: its number of samples, milliseconds * 441 / 10 rounded down, and
// its largest positive sample.
struct ToneCase {
    std::int32_t frequency;
    std::int32_t milliseconds;
    std::size_t count;
    std::int16_t peak;
};

// 7 ms: 308 samples whose fades overlap and never reach full level; 10 ms
// (441 samples) just does.
constexpr ToneCase ToneCases[] = {
    {440, 1000, 44100, 8192}, {1000, 7, 308, 8192 * 153 / 220},
    {20, 10, 441, 8192},      {20000, 3, 132, 8192 * 65 / 220},
    {440, 0, 0, 0},           {20000, 60000, 2646000, 8192},
};

// Compares every sample with ToneSample, then the count and peak with the table's own numbers,
// which do not depend on that helper. In the 308-sample tone, sample 153 is the nearest to the
// middle with a positive phase: 8192 * 153 / 220 = 5697.
TEST(ToneSound, AmplitudeSampleCountAndFades) {
    for (const ToneCase& tone : ToneCases) {
        SCOPED_TRACE(std::to_string(tone.frequency) + " Hz, " + std::to_string(tone.milliseconds) +
                     " ms");
        const GraphSound sound = ToneSound(tone.frequency, tone.milliseconds);
        EXPECT_EQ(sound.SampleRate, 44100);
        EXPECT_EQ(sound.Channels, 1);
        // ASSERT, not EXPECT: the loop below indexes up to the expected count, so a shorter sound
        // has to end the test here.
        ASSERT_EQ(sound.Samples.size(), tone.count);
        std::int16_t peak = 0;
        for (std::size_t n = 0; n < tone.count; ++n) {
            ASSERT_EQ(sound.Samples[n],
                      ToneSample(static_cast<std::int64_t>(n),
                                 static_cast<std::int64_t>(tone.count), tone.frequency))
                << "sample " << n;
            peak = std::max<std::int16_t>(peak, sound.Samples[n]);
        }
        EXPECT_EQ(peak, tone.peak);
    }
}

// At 100 Hz half a period is 220.5 samples, so samples 1 to 220 are all positive and the fade-in
// can be compared with its sign. The end may fall in a negative half, hence std::abs. Sample 4189
// is 220 before the last, 4409, and is the last at full level.
TEST(ToneSound, FadeIsTwoHundredTwentySamples) {
    const GraphSound sound = ToneSound(100, 100);
    ASSERT_EQ(sound.Samples.size(), 4410u);
    EXPECT_EQ(sound.Samples[0], 0);
    EXPECT_EQ(sound.Samples[1], 8192 / 220);
    EXPECT_EQ(sound.Samples[219], 8192 * 219 / 220);
    EXPECT_EQ(sound.Samples[220], 8192);
    EXPECT_EQ(std::abs(sound.Samples[4189]), 8192);
    EXPECT_EQ(std::abs(sound.Samples[4190]), 8192 * 219 / 220);
    EXPECT_EQ(std::abs(sound.Samples[4408]), 8192 / 220);
    EXPECT_EQ(sound.Samples[4409], 0);
}

// Values just outside 20 to 20000 Hz and 0 to 60000 ms, whose limits ToneCases takes as valid. The
// rate tells the two kinds of empty sound apart: 0 ms gives no samples but 44100 Hz, a refused
// tone gives rate 0.
TEST(ToneSound, OutsideTheRangesEmpty) {
    constexpr std::pair<std::int32_t, std::int32_t> outside[] = {
        {19, 100}, {20001, 100}, {0, 100}, {-440, 100}, {440, -1}, {440, 60001}};
    for (const auto& [frequency, milliseconds] : outside) {
        const GraphSound sound = ToneSound(frequency, milliseconds);
        EXPECT_EQ(sound.SampleRate, 0) << frequency << " Hz, " << milliseconds << " ms";
        EXPECT_TRUE(sound.Samples.empty());
    }
}

// A data chunk of 16-bit samples. The cast passes -1 as 0xFFFF, without sign bits above the two
// bytes written.
Bytes Data16(std::initializer_list<std::int16_t> samples) {
    Bytes body;
    for (const std::int16_t sample : samples)
        Put(body, static_cast<std::uint16_t>(sample), 2);
    return Chunk("data", body);
}

GraphSound Decode(const Bytes& bytes) {
    return DecodeSound(bytes.data(), bytes.size());
}

// Format 1 is PCM: two channels, 22050 Hz, 16 bits.
const Bytes Stereo16 = Fmt(1, 2, 22050, 16);
// Eight samples, 16 bytes, with both ends of the 16-bit range. The tests below rely on that size.
const Bytes FourFrames = Data16({1, -1, 2, -2, 3, -3, 32767, -32768});

// A file and the name that a failed check prints, since the loops run many files in one test.
struct DecodeCase {
    const char* name;
    Bytes file;
};

// Changes a valid file in one way after another and expects a sound with rate 0 and no samples
// each time.
TEST(DecodeSound, TruncatedOversizedAndMalformedGiveEmpty) {
    const Bytes whole = Riff({Stereo16, FourFrames});
    Bytes truncated(whole.begin(), whole.end() - 3);
    Bytes dataPastRiff = Riff({Stereo16, FourFrames});
    // The file ends with the chunk's 4-byte size and its 16 bytes of data, so this is the low byte
    // of the size: 16 becomes 18, two bytes more than the file holds.
    dataPastRiff[dataPastRiff.size() - 16 - 4] += 2; // the data chunk's size, past the end
    // The number after Riff's list shifts the size written in the header: 2 claims more than is
    // there, -4 less. The fifth and sixth arguments of Fmt replace the block size and the byte
    // rate, to make them disagree with the other fields.
    const DecodeCase cases[] = {
        {"truncated", truncated},
        {"RIFF size larger than the file", Riff({Stereo16, FourFrames}, 2)},
        {"RIFF size too small for its chunks", Riff({Stereo16, FourFrames}, -4)},
        {"chunk past the RIFF chunk", dataPastRiff},
        {"no RIFF", Bytes(whole.begin() + 4, whole.end())},
        {"compressed (ADPCM)", Riff({Fmt(2, 2, 22050, 4), FourFrames})},
        {"three channels", Riff({Fmt(1, 3, 22050, 16), FourFrames})},
        {"no channel", Riff({Fmt(1, 0, 22050, 16), FourFrames})},
        {"block size disagrees", Riff({Fmt(1, 2, 22050, 16, 2), FourFrames})},
        {"byte rate disagrees", Riff({Fmt(1, 2, 22050, 16, 4, 1000), FourFrames})},
        {"rate below 8000", Riff({Fmt(1, 2, 7999, 16), FourFrames})},
        {"rate above 192000", Riff({Fmt(1, 2, 192001, 16), FourFrames})},
        {"12-bit", Riff({Fmt(1, 2, 22050, 12, 4), FourFrames})},
        {"64-bit float", Riff({Fmt(3, 1, 22050, 64), FourFrames})},
        {"16-bit float", Riff({Fmt(3, 2, 22050, 16), FourFrames})},
        {"no fmt chunk", Riff({FourFrames})},
        {"no data chunk", Riff({Stereo16})},
        {"two fmt chunks", Riff({Stereo16, Stereo16, FourFrames})},
        {"short fmt chunk", Riff({Chunk("fmt ", Bytes(14, 1)), FourFrames})},
        {"extensible, another GUID", Riff({Extensible(1, 2, 16, 0x72), FourFrames})},
        {"extensible, compressed", Riff({Extensible(2, 2, 16), FourFrames})},
        {"empty", {}},
    };
    // The unchanged file has to decode; otherwise the refusals below would prove nothing about the
    // changes.
    EXPECT_EQ(Decode(whole).Samples.size(), 8u);
    for (const DecodeCase& c : cases) {
        const GraphSound sound = Decode(c.file);
        EXPECT_EQ(sound.SampleRate, 0) << c.name;
        EXPECT_TRUE(sound.Samples.empty()) << c.name;
    }
    // A null pointer has to be refused even when the size says that there are bytes.
    EXPECT_TRUE(DecodeSound(nullptr, 100).Samples.empty());
}

// Files that are unusual but valid, each of which has to give the same four frames.
TEST(DecodeSound, AnyChunkOrderOddPaddingUnknownChunksTrailingBytes) {
    const std::vector<std::int16_t> expected{1, -1, 2, -2, 3, -3, 32767, -32768};
    Bytes withTail = Riff({Stereo16, FourFrames});
    // Five bytes after the end that the RIFF size gives; they are no chunk and have to be ignored.
    withTail.insert(withTail.end(), {'j', 'u', 'n', 'k', 9});
    Bytes lastPadMissing = Riff({Stereo16, Chunk("LIST", Bytes(3, 7))}, -1);
    lastPadMissing.pop_back();
    // The LIST chunk of 5 bytes takes a pad byte, so the data chunk is found only if the reader
    // skips 6.
    const DecodeCase cases[] = {
        {"data before fmt", Riff({FourFrames, Stereo16})},
        {"odd unknown chunk between", Riff({Stereo16, Chunk("LIST", Bytes(5, 'x')), FourFrames})},
        {"RIFF smaller than the file", withTail},
    };
    for (const DecodeCase& c : cases) {
        const GraphSound sound = Decode(c.file);
        EXPECT_EQ(sound.SampleRate, 22050) << c.name;
        EXPECT_EQ(sound.Channels, 2) << c.name;
        EXPECT_EQ(sound.Samples, expected) << c.name;
    }
    // An odd last chunk may end the RIFF chunk without its pad byte.
    const Bytes oddLast = Riff({Stereo16, FourFrames, Chunk("LIST", Bytes(3, 7))}, -1);
    EXPECT_EQ(Decode(Bytes(oddLast.begin(), oddLast.end() - 1)).Samples, expected);
}

// Seven samples are 14 bytes, three stereo frames of 4 bytes and half of another. The seventh
// sample, a left one without its right, is dropped.
TEST(DecodeSound, PartialLastFrameDropped) {
    Bytes body;
    for (int i = 0; i < 7; ++i)
        Put(body, static_cast<std::uint16_t>(i + 1), 2);
    const GraphSound sound = Decode(Riff({Stereo16, Chunk("data", body)}));
    EXPECT_EQ(sound.Samples, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6}));
}

// As Data16, for samples of any width: with 3 bytes, 0x0012FF is written as FF 12 00.
Bytes Data(std::initializer_list<std::uint32_t> samples, int bytes) {
    Bytes body;
    for (const std::uint32_t sample : samples)
        Put(body, sample, bytes);
    return Chunk("data", body);
}

// Copies the bit pattern, which memcpy may do where a pointer cast would break the aliasing rules.
// NaN and the infinities pass through unchanged.
std::uint32_t FloatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(DecodeSound, ConversionRules) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Integers are cut, not rounded: 24-bit 0x0012FF loses its low byte and gives 0x12, and 8-bit
    // 127 gives (127 - 128) * 256 = -256. Floats are scaled by 32767: 0.5 gives 16383.5, rounded
    // to 16384. So -1.0 gives -32767, and only values below it, such as -2.0, are clamped to
    // -32768.
    const struct {
        const char* name;
        Bytes file;
        std::vector<std::int16_t> expected;
    } cases[] = {
        {"8-bit (s - 128) << 8",
         Riff({Fmt(1, 1, 8000, 8), Data({0, 1, 127, 128, 129, 255}, 1)}),
         {-32768, -32512, -256, 0, 256, 32512}},
        {"24-bit high 16 bits",
         Riff({Fmt(1, 1, 8000, 24), Data({0x7FFFFF, 0x800000, 0x0012FF, 0xFFFFFF}, 3)}),
         {32767, -32768, 0x12, -1}},
        {"32-bit high 16 bits",
         Riff({Fmt(1, 1, 8000, 32), Data({0x7FFFFFFF, 0x80000000, 0x0001FFFF, 0xFFFFFFFF}, 4)}),
         {32767, -32768, 1, -1}},
        {"float rounded half away from zero, clamped, NaN 0",
         Riff({Fmt(3, 1, 8000, 32),
               Data({FloatBits(0.5f), FloatBits(-0.5f), FloatBits(1.0f), FloatBits(-1.0f),
                     FloatBits(2.0f), FloatBits(-2.0f), FloatBits(inf), FloatBits(-inf),
                     FloatBits(nan), FloatBits(-nan), FloatBits(1.0f / 32767 * 0.49f)},
                    4)}),
         {16384, -16384, 32767, -32767, 32767, -32768, 32767, -32768, 0, 0, 0}},
        {"extensible 24-bit",
         Riff({Extensible(1, 1, 24), Data({0x7FFFFF, 0x800000}, 3)}),
         {32767, -32768}},
        {"extensible float", Riff({Extensible(3, 1, 32), Data({FloatBits(0.5f)}, 4)}), {16384}},
    };
    for (const auto& c : cases) {
        const GraphSound sound = Decode(c.file);
        EXPECT_EQ(sound.Samples, c.expected) << c.name;
    }
}

// Checks nothing, so the tests can also build sounds that SaveSound has to refuse, such as three
// samples for two channels.
GraphSound Sound(std::int32_t rate, std::int32_t channels, std::vector<std::int16_t> samples) {
    return GraphSound{rate, channels, std::move(samples)};
}

// GoogleTest makes a new fixture object for each test, so files left in one test's folder_ do not
// reach the next through it.
class SaveSoundTest : public ::testing::Test {
  protected:
    graphtest::files::Folder folder_{"graph-sound-"};
};

TEST_F(SaveSoundTest, WritesWhatLoadSoundReads) {
    // 48000 Hz shows that the rate is stored and loaded as it is, with no conversion to the 44100
    // Hz of the mixer.
    const GraphSound sound = Sound(48000, 2, {1, -2, 32767, -32768, 0, 5});
    const std::string path = folder_ / "a.wav";
    ASSERT_TRUE(SaveSound(path, sound));
    const GraphSound loaded = LoadSound(path);
    EXPECT_EQ(loaded.SampleRate, 48000);
    EXPECT_EQ(loaded.Channels, 2);
    EXPECT_EQ(loaded.Samples, sound.Samples);
    // The name holds U+266A, which Windows-1252 lacks, so it tests the UTF-8 overloads of both
    // functions.
    const std::u8string u8path = folder_.Utf8(u8"\u00e9t\u00e9 \u266a.wav");
    ASSERT_TRUE(SaveSound(std::u8string_view(u8path), sound));
    EXPECT_EQ(LoadSound(std::u8string_view(u8path)).Samples, sound.Samples);
}

// A save that fails must leave the old file readable with its old samples, whether the sound, the
// file's attribute or the name is the reason.
TEST_F(SaveSoundTest, MalformedEmptyReadOnlyAndDeviceRefusedFileLeftAsItWas) {
    const std::string path = folder_ / "kept.wav";
    const GraphSound kept = Sound(8000, 1, {7, 8, 9});
    ASSERT_TRUE(SaveSound(path, kept));
    // In order: no samples, a rate one below and one above the limits, half a stereo frame, three
    // channels, no channel.
    const GraphSound refused[] = {Sound(8000, 1, {}),        Sound(7999, 1, {1}),
                                  Sound(192001, 1, {1}),     Sound(8000, 2, {1, 2, 3}),
                                  Sound(8000, 3, {1, 2, 3}), Sound(8000, 0, {})};
    for (const GraphSound& sound : refused)
        EXPECT_FALSE(SaveSound(path, sound)) << sound.SampleRate << " Hz, " << sound.Channels;
    EXPECT_EQ(LoadSound(path).Samples, kept.Samples);
    // One name in the folder also shows that the refused saves left no temporary file beside it.
    EXPECT_EQ(folder_.Names().size(), 1u);
    // The sound saved next is valid, so only the attribute can make the save fail.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(SaveSound(path, Sound(8000, 1, {1})));
    EXPECT_EQ(LoadSound(path).Samples, kept.Samples);
    // NUL with an extension still names the Windows null device, where a write would seem to
    // succeed and keep nothing.
    EXPECT_FALSE(SaveSound("NUL.wav", kept));
    // The length 7 keeps the zero byte inside the name. Taken as a C string it would end there,
    // and a file called a would be written instead.
    EXPECT_FALSE(SaveSound(std::string_view("a\0b.wav", 7), kept));
    EXPECT_TRUE(LoadSound("NUL.wav").Samples.empty());
    EXPECT_TRUE(LoadSound(folder_ / "missing.wav").Samples.empty());
}

// The mixing rule on a few frames at a time.
std::vector<std::int32_t> Mixed(GraphSound sound, bool loop, std::size_t frames,
                                std::size_t* given = nullptr) {
    // A new Voice for each call, so every mix starts at the sound's first frame.
    Voice voice;
    voice.Sound = std::move(sound);
    voice.Loop = loop;
    // Starts at zero because AddVoice adds to what the buffer holds. Two values a frame, in 32
    // bits, so that sums may pass the 16-bit range.
    std::vector<std::int32_t> mix(2 * frames);
    const std::size_t added = AddVoice(voice, mix.data(), frames);
    if (given)
        *given = added;
    // Cut to the frames the voice gave, so comparing the result also checks where the sound ended.
    mix.resize(2 * added);
    return mix;
}

// Asks for 4 frames of sounds that have 2: the result has to end with the sound, not be filled
// with zeros.
TEST(Mixer, MonoToBothChannelsStereoAsIs) {
    EXPECT_EQ(Mixed(Sound(44100, 1, {5, -7}), false, 4), (std::vector<std::int32_t>{5, 5, -7, -7}));
    EXPECT_EQ(Mixed(Sound(44100, 2, {5, -7, 9, 11}), false, 4),
              (std::vector<std::int32_t>{5, -7, 9, 11}));
}

TEST(Mixer, OtherRatesByLinearInterpolation) {
    // Only the left channel is listed; the loop below checks that the right one equals it. At 8000
    // Hz, output frame 1 lies 8000 / 44100 of the way from 0 to 11025, which is 2000. From frame 6
    // on the last sample is held, until frame 12 would read past the end. In the looped case the
    // frame after 1000 lies halfway back to 0: 500.
    const struct {
        const char* name;
        GraphSound sound;
        bool loop;
        std::vector<std::int32_t> left;
    } cases[] = {
        // 22050: every second output frame halfway; the last frame holds.
        {"22050", Sound(22050, 1, {0, 1000}), false, {0, 500, 1000, 1000}},
        {"22050 looped, back to the first frame",
         Sound(22050, 1, {0, 1000}),
         true,
         {0, 500, 1000, 500, 0, 500}},
        {"22050 halves upward", Sound(22050, 1, {0, -1, -3}), false, {0, 0, -1, -2, -3, -3}},
        // 48000: k = 1 reads 1 + 3900/44100 of the way, the next past the end.
        {"48000", Sound(48000, 1, {0, 4410, 8820}), false, {0, 4800, 8820}},
        {"8000",
         Sound(8000, 1, {0, 11025}),
         false,
         {0, 2000, 4000, 6000, 8000, 10000, 11025, 11025, 11025, 11025, 11025, 11025}},
    };
    for (const auto& c : cases) {
        // A sound that does not loop is asked for 5 frames more than expected, to show that it
        // ends by itself. A loop fills whatever is asked, so it gets the exact number.
        const std::vector<std::int32_t> mix =
            Mixed(c.sound, c.loop, c.left.size() + (c.loop ? 0 : 5));
        std::vector<std::int32_t> left;
        for (std::size_t i = 0; i < mix.size(); i += 2) {
            left.push_back(mix[i]);
            EXPECT_EQ(mix[i + 1], mix[i]) << c.name;
        }
        EXPECT_EQ(left, c.left) << c.name;
    }
}

// The sums are 40000, 30100, -40000 and -30100; the first and third are clamped, the others pass
// unchanged.
TEST(Mixer, VoicesSummedAndClamped) {
    std::vector<std::int32_t> mix(4);
    Voice a, b;
    a.Sound = Sound(44100, 1, {30000, -30000});
    b.Sound = Sound(44100, 2, {10000, 100, -10000, -100});
    // Both voices add to the same buffer, and the limit is applied once, after the last of them.
    // Clamping in between would change sums in which a later voice brings the level back into
    // range.
    AddVoice(a, mix.data(), 2);
    AddVoice(b, mix.data(), 2);
    std::vector<std::int16_t> out(4);
    // ClampMix counts samples, here 4, where AddVoice counts frames, here 2.
    ClampMix(mix.data(), out.data(), out.size());
    EXPECT_EQ(out, (std::vector<std::int16_t>{32767, 30100, -32768, -30100}));
}

// Seven frames of a three-frame loop wrap twice and end on its first frame. The number given tells
// the two kinds apart: a loop gives all 7, a sound that ends gives its 3.
TEST(Mixer, LoopRunsOnAndOtherVoicesEnd) {
    std::size_t given = 0;
    EXPECT_EQ(Mixed(Sound(44100, 1, {1, 2, 3}), true, 7, &given),
              (std::vector<std::int32_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 1, 1}));
    EXPECT_EQ(given, 7u);
    Mixed(Sound(44100, 1, {1, 2, 3}), false, 7, &given);
    EXPECT_EQ(given, 3u);
}

} // namespace
