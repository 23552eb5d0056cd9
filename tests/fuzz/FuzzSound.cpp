// sound_fuzz make DIR | run DIR COUNT SEED
//   make: writes WAV files that sox does not make into DIR: float and 16-bit
//     WAVE_FORMAT_EXTENSIBLE, odd and unknown chunks, data before fmt (the
//     fuzz script adds sox's own files of every kind).
//   run: feeds DecodeSound COUNT inputs mutated from every .wav in DIR, from
//     a fixed SEED: bytes flipped, inserted, removed and truncated, and the
//     RIFF size, chunk sizes and format fields set to extremes. A sound that
//     is neither well-formed nor empty, or holds more samples than the input
//     has bytes for, ends the run with status 1; the sanitizers end it on any
//     fault of their own. Prints a digest of every decoded sample, where
//     valgrind reports a sample from memory the file never defined.
#include "FuzzRandom.h"
#include "SoundDecoder.h"
#include "WavFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using fuzztest::Random;
using soundtest::Bytes;

constexpr std::uint32_t Extremes[] = {0,      1,          2,          3,          4,
                                      7999,   8000,       192000,     192001,     0xFFFE,
                                      0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8};

void Put(Bytes& bytes, std::size_t at, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Where the chunks' size fields and the first fmt chunk's fields are.
std::vector<std::pair<std::size_t, std::size_t>> Fields(const Bytes& bytes) {
    std::vector<std::pair<std::size_t, std::size_t>> fields{{4, 4}};
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        fields.push_back({at + 4, 4});
        const std::uint32_t size = static_cast<std::uint32_t>(bytes[at + 4]) |
                                   static_cast<std::uint32_t>(bytes[at + 5]) << 8 |
                                   static_cast<std::uint32_t>(bytes[at + 6]) << 16 |
                                   static_cast<std::uint32_t>(bytes[at + 7]) << 24;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            // tag, channels, rate, byte rate, block size, bits, cbSize, valid bits, sub-format
            constexpr std::pair<std::size_t, std::size_t> format[] = {
                {8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}, {22, 2}, {24, 2}, {26, 2}, {32, 2}};
            for (const auto& [offset, width] : format)
                fields.push_back({at + offset, width});
        }
        if (size > bytes.size())
            break;
        at += 8 + size + (size & 1);
    }
    return fields;
}

Bytes Mutated(const Bytes& seed, Random& random) {
    Bytes bytes = seed;
    const std::size_t steps = 1 + random.Below(4);
    for (std::size_t step = 0; step < steps; ++step) {
        switch (random.Below(5)) {
        case 0:
            if (!bytes.empty())
                bytes[random.Below(bytes.size())] ^=
                    static_cast<unsigned char>(1 + random.Below(255));
            break;
        case 1: {
            Bytes inserted(1 + random.Below(16));
            for (unsigned char& b : inserted)
                b = static_cast<unsigned char>(random());
            bytes.insert(bytes.begin() +
                             static_cast<std::ptrdiff_t>(random.Below(bytes.size() + 1)),
                         inserted.begin(), inserted.end());
            break;
        }
        case 2:
            if (!bytes.empty()) {
                const std::size_t at = random.Below(bytes.size());
                const std::size_t count = std::min(bytes.size() - at, 1 + random.Below(16));
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
            }
            break;
        case 3:
            bytes.resize(random.Below(bytes.size() + 1));
            break;
        default: {
            const auto fields = Fields(bytes);
            const auto& [at, width] = fields[random.Below(fields.size())];
            Put(bytes, at, Extremes[random.Below(std::size(Extremes))], width);
            break;
        }
        }
    }
    return bytes;
}

bool Make(const std::string& dir) {
    using namespace soundtest;
    Bytes data;
    for (int i = 0; i < 96; ++i)
        data.push_back(static_cast<unsigned char>(i * 37));
    const Bytes odd = Chunk("LIST", Bytes(5, 'x'));
    const std::pair<const char*, Bytes> files[] = {
        {"float-extensible.wav", Riff({Extensible(3, 2, 32), Chunk("data", data)})},
        {"s16-extensible.wav", Riff({Extensible(1, 1, 16), odd, Chunk("data", data)})},
        {"data-first.wav",
         Riff({Chunk("data", Bytes(data.begin(), data.begin() + 33)), odd, Fmt(1, 2, 22050, 8)})},
    };
    for (const auto& [name, bytes] : files) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    return true;
}

int Run(const std::string& dir, std::uint64_t count, std::uint64_t seed) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".wav")
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> corpus;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "sound_fuzz: no .wav seed files in %s\n", dir.c_str());
        return 2;
    }
    Random random{seed};
    std::uint64_t decoded = 0;
    // Every sample goes into the printed digest: under valgrind, a sample
    // from memory the file never defined is reported there.
    std::uint64_t digest = 0xCBF29CE484222325ull;
    for (std::uint64_t i = 0; i < count; ++i) {
        const Bytes input = Mutated(corpus[random.Below(corpus.size())], random);
        const GraphSound sound = DecodeSound(input.data(), input.size());
        const bool empty = sound.SampleRate == 0 && sound.Channels == 0 && sound.Samples.empty();
        // A sample takes at least one byte of the file.
        if ((!empty && !graph::detail::WellFormed(sound)) || sound.Samples.size() > input.size()) {
            std::fprintf(stderr, "input %llu: %d Hz, %d channels, %zu samples from %zu bytes\n",
                         static_cast<unsigned long long>(i), sound.SampleRate, sound.Channels,
                         sound.Samples.size(), input.size());
            return 1;
        }
        decoded += !empty;
        for (const std::int16_t sample : sound.Samples)
            digest = (digest ^ static_cast<std::uint16_t>(sample)) * 0x100000001B3ull;
    }
    std::printf(
        "sound_fuzz: %llu inputs from %zu seeds (seed %llu): %llu decoded, digest %016llx\n",
        static_cast<unsigned long long>(count), corpus.size(),
        static_cast<unsigned long long>(seed), static_cast<unsigned long long>(decoded),
        static_cast<unsigned long long>(digest));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2]) ? 0 : 1;
    if (argc == 5 && std::strcmp(argv[1], "run") == 0)
        return Run(argv[2], std::strtoull(argv[3], nullptr, 10),
                   std::strtoull(argv[4], nullptr, 10));
    std::fprintf(stderr, "usage: sound_fuzz make DIR | run DIR COUNT SEED\n");
    return 2;
}
