// WAV files in and out. The reader walks the RIFF chunks in any order,
// skipping the ones it does not know, and takes PCM of 8, 16, 24 and 32 bits
// and 32-bit float, plain or WAVE_FORMAT_EXTENSIBLE, converting each sample
// to 16 bits by the rule Graph.h states. Every size is checked against the
// bytes that are really there before anything is read, so a hostile file
// can only give an empty sound.
#include "SoundDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace graph::detail {
namespace {

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool Named(const unsigned char* p, const char (&name)[5]) {
    return std::memcmp(p, name, 4) == 0;
}

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xFFFE;
// The sub-format GUID's bytes after its first two, which hold the format code.
constexpr unsigned char GuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct Format {
    bool IsFloat;
    std::int32_t Channels;
    std::int32_t Rate;
    std::int32_t Bits;
};

// The "fmt " chunk's format; empty for one this reader does not take, or
// whose sizes disagree with each other.
std::optional<Format> ReadFormat(const unsigned char* p, std::uint32_t size) {
    if (size < 16)
        return std::nullopt;
    std::uint16_t tag = Le16(p);
    const std::uint16_t bits = Le16(p + 14);
    if (tag == FormatExtensible) {
        if (size < 40 || Le16(p + 16) < 22 || Le16(p + 18) > bits ||
            std::memcmp(p + 26, GuidTail, sizeof GuidTail) != 0)
            return std::nullopt;
        tag = Le16(p + 24);
    }
    const Format format{tag == FormatFloat, Le16(p + 2), static_cast<std::int32_t>(Le32(p + 4)),
                        bits};
    const bool bitsTaken = tag == FormatPcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                            : tag == FormatFloat && bits == 32;
    const std::uint32_t blockAlign = Le16(p + 12);
    if (!bitsTaken || (format.Channels != 1 && format.Channels != 2) ||
        format.Rate < SoundRateLowest || format.Rate > SoundRateHighest ||
        blockAlign != static_cast<std::uint32_t>(format.Channels * bits / 8) ||
        Le32(p + 8) != static_cast<std::uint32_t>(format.Rate) * blockAlign)
        return std::nullopt;
    return format;
}

std::int16_t FromFloat(const unsigned char* p) {
    const std::uint32_t bits = Le32(p);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isnan(value))
        return 0;
    // Exact in double: a float's 24 bits times a 15-bit factor.
    const double scaled = std::round(static_cast<double>(value) * 32767.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

std::int16_t Convert(const Format& format, const unsigned char* p) {
    if (format.IsFloat)
        return FromFloat(p);
    switch (format.Bits) {
    case 8:
        return static_cast<std::int16_t>((p[0] - 128) * 256);
    case 16:
        return static_cast<std::int16_t>(Le16(p));
    case 24:
        return static_cast<std::int16_t>(Le16(p + 1));
    default:
        return static_cast<std::int16_t>(Le16(p + 2));
    }
}

GraphSound Decode(const unsigned char* bytes, std::size_t size) {
    if (size < 12 || !Named(bytes, "RIFF") || !Named(bytes + 8, "WAVE"))
        return {};
    const std::uint32_t riffSize = Le32(bytes + 4);
    // The RIFF chunk may end before the file does, never after it.
    if (riffSize < 4 || riffSize > size - 8)
        return {};
    const std::size_t end = std::size_t{8} + riffSize;
    std::optional<Format> format;
    const unsigned char* data = nullptr;
    std::uint32_t dataSize = 0;
    bool formatSeen = false;
    for (std::size_t at = 12; at < end;) {
        if (end - at < 8)
            return {};
        const unsigned char* chunk = bytes + at;
        const std::uint32_t chunkSize = Le32(chunk + 4);
        if (chunkSize > end - at - 8)
            return {};
        if (Named(chunk, "fmt ")) {
            if (formatSeen)
                return {};
            formatSeen = true;
            format = ReadFormat(chunk + 8, chunkSize);
            if (!format)
                return {};
        } else if (Named(chunk, "data")) {
            if (data)
                return {};
            data = chunk + 8;
            dataSize = chunkSize;
        }
        // An odd-sized chunk is followed by a pad byte; the last one may lack it.
        at += std::size_t{8} + chunkSize + (chunkSize & 1);
    }
    if (!format || !data)
        return {};
    const std::size_t frameBytes = static_cast<std::size_t>(format->Channels * format->Bits / 8);
    const std::size_t sampleBytes = frameBytes / static_cast<std::size_t>(format->Channels);
    const std::size_t count = dataSize / frameBytes * static_cast<std::size_t>(format->Channels);
    GraphSound sound;
    sound.SampleRate = format->Rate;
    sound.Channels = format->Channels;
    sound.Samples.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        sound.Samples[i] = Convert(*format, data + i * sampleBytes);
    return sound;
}

void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutName(std::vector<unsigned char>& out, const char (&name)[5]) {
    out.insert(out.end(), name, name + 4);
}

} // namespace

bool WellFormed(const GraphSound& sound) {
    return sound.SampleRate >= SoundRateLowest && sound.SampleRate <= SoundRateHighest &&
           (sound.Channels == 1 || sound.Channels == 2) &&
           sound.Samples.size() % static_cast<std::size_t>(sound.Channels) == 0;
}

std::optional<std::vector<unsigned char>> EncodeSound(const GraphSound& sound) {
    constexpr std::uint32_t headerAfterRiff = 36;
    if (!WellFormed(sound) || sound.Samples.empty() ||
        sound.Samples.size() > (UINT32_MAX - headerAfterRiff) / 2)
        return std::nullopt;
    const auto dataBytes = static_cast<std::uint32_t>(sound.Samples.size() * 2);
    const auto channels = static_cast<std::uint32_t>(sound.Channels);
    const auto rate = static_cast<std::uint32_t>(sound.SampleRate);
    std::vector<unsigned char> out;
    out.reserve(std::size_t{8} + headerAfterRiff + dataBytes);
    PutName(out, "RIFF");
    PutLe(out, headerAfterRiff + dataBytes, 4);
    PutName(out, "WAVE");
    PutName(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, FormatPcm, 2);
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * channels * 2, 4);
    PutLe(out, channels * 2, 2);
    PutLe(out, 16, 2);
    PutName(out, "data");
    PutLe(out, dataBytes, 4);
    for (const std::int16_t sample : sound.Samples)
        PutLe(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

} // namespace graph::detail

GraphSound DecodeSound(const void* data, std::size_t size) {
    if (!data)
        return {};
    try {
        return graph::detail::Decode(static_cast<const unsigned char*>(data), size);
    } catch (const std::bad_alloc&) {
        return {};
    }
}
