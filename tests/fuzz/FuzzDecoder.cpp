// picture_fuzz make DIR | run DIR COUNT SEED
//   make: writes the tests' own pattern and BMPs into DIR (make-pictures.sh
//     then adds every other kind of PNG and BMP, and the refused formats).
//   run: feeds DecodePicture every file in DIR as it is, then COUNT inputs
//     mutated from them, from a fixed SEED: bytes flipped, inserted, removed
//     and truncated, and size fields set to extremes. A decode whose
//     allocations passed the memory counter's limit, or a picture that breaks
//     the limits, ends the run with status 1; the sanitizers end it on any
//     fault of their own. Prints what the run saw, the counter's peak among
//     it, and a digest of every decoded pixel: under valgrind, a pixel from
//     memory the file never defined is reported where the digest is printed.
#include "Checksums.h"
#include "FuzzRandom.h"
#include "PatternFiles.h"
#include "PictureDecoder.h"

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

using Bytes = std::vector<unsigned char>;

using fuzztest::Random;

constexpr std::uint32_t Extremes[] = {
    0, 1, 2, 255, 16384, 16385, 65535, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 1u << 24};

void PutBig(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

void PutLittle(Bytes& bytes, std::size_t at, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// JPEG's first frame header (SOF0, SOF1 or SOF2): its height, width or
// component count set to the value's low bits; false when there is none.
bool ExtremeFrameField(Bytes& bytes, Random& random, std::uint32_t value) {
    for (std::size_t at = 2; at + 9 < bytes.size(); ++at) {
        if (bytes[at] != 0xFF || bytes[at + 1] < 0xC0 || bytes[at + 1] > 0xC2)
            continue;
        const std::size_t field = random.Below(3);
        if (field == 2) {
            bytes[at + 9] = static_cast<unsigned char>(value);
            return true;
        }
        bytes[at + 5 + 2 * field] = static_cast<unsigned char>(value >> 8);
        bytes[at + 6 + 2 * field] = static_cast<unsigned char>(value);
        return true;
    }
    return false;
}

// A size field of the format set to an extreme: PNG's width, height and
// chunk lengths; JPEG's frame size and components; BMP's file size, data
// offset, header size, width, height, bits, compression, image size and
// colour count.
void ExtremeField(Bytes& bytes, Random& random) {
    const std::uint32_t value = Extremes[random.Below(std::size(Extremes))];
    if (bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        if (!ExtremeFrameField(bytes, random, value))
            PutBig(bytes, random.Below(bytes.size()), value);
        return;
    }
    if (bytes.size() > 8 && bytes[0] == 0x89 && bytes[1] == 'P') {
        std::vector<std::size_t> lengths;
        for (std::size_t at = 8; at + 8 <= bytes.size();) {
            lengths.push_back(at);
            const std::uint32_t length = static_cast<std::uint32_t>(bytes[at]) << 24 |
                                         static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
                                         static_cast<std::uint32_t>(bytes[at + 2]) << 8 |
                                         bytes[at + 3];
            if (length > bytes.size())
                break;
            at += 12 + length;
        }
        const std::size_t choice = random.Below(lengths.size() + 2);
        PutBig(bytes,
               choice < lengths.size() ? lengths[choice] : 16 + 4 * (choice - lengths.size()),
               value);
        return;
    }
    constexpr struct {
        std::size_t at;
        std::size_t width;
    } fields[] = {{2, 4}, {10, 4}, {14, 4}, {18, 4}, {22, 4}, {28, 2}, {30, 4}, {34, 4}, {46, 4}};
    const auto& field = fields[random.Below(std::size(fields))];
    PutLittle(bytes, field.at, value, field.width);
}

// Every chunk's CRC-32 made right again, so that a mutation inside a chunk
// reaches the decoder past the checksum check.
void FixCrcs(Bytes& bytes) {
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = static_cast<std::uint32_t>(bytes[at]) << 24 |
                                     static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12)
            break;
        PutBig(bytes, at + 8 + length, graph::detail::Crc32(&bytes[at + 4], length + 4));
        at += 12 + length;
    }
}

Bytes Mutated(const Bytes& seed, Random& random) {
    Bytes bytes = seed;
    const std::size_t steps = 1 + random.Below(4);
    for (std::size_t step = 0; step < steps; ++step) {
        switch (random.Below(6)) {
        case 0: // flip
            if (!bytes.empty())
                bytes[random.Below(bytes.size())] ^=
                    static_cast<unsigned char>(1 + random.Below(255));
            break;
        case 1: { // insert
            const std::size_t at = random.Below(bytes.size() + 1);
            const std::size_t count = 1 + random.Below(16);
            Bytes inserted(count);
            for (unsigned char& b : inserted)
                b = static_cast<unsigned char>(random());
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(),
                         inserted.end());
            break;
        }
        case 2: { // remove
            if (bytes.empty())
                break;
            const std::size_t at = random.Below(bytes.size());
            const std::size_t count = std::min(bytes.size() - at, 1 + random.Below(16));
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
            break;
        }
        case 3: // truncate
            bytes.resize(random.Below(bytes.size() + 1));
            break;
        case 4:
            ExtremeField(bytes, random);
            break;
        default: // an extreme anywhere
            if (bytes.size() >= 4)
                PutLittle(bytes, random.Below(bytes.size() - 3),
                          Extremes[random.Below(std::size(Extremes))], 4);
            break;
        }
    }
    if (bytes.size() > 8 && bytes[0] == 0x89 && bytes[1] == 'P' && random.Below(2) == 0)
        FixCrcs(bytes);
    return bytes;
}

std::vector<Bytes> Corpus(const std::string& dir) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && extension != ".rgba" && extension != ".txt" &&
            extension != ".log")
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> corpus;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return corpus;
}

int Run(const std::string& dir, std::uint64_t count, std::uint64_t seed) {
    using namespace graph::detail;
    const std::vector<Bytes> corpus = Corpus(dir);
    if (corpus.empty()) {
        std::fprintf(stderr, "picture_fuzz: no seed files in %s\n", dir.c_str());
        return 2;
    }
    Random random{seed};
    std::uint64_t decoded = 0;
    std::uint64_t refused = 0;
    std::size_t peak = 0;
    std::uint64_t digest = 0;
    for (std::uint64_t i = 0; i < corpus.size() + count; ++i) {
        const Bytes input =
            i < corpus.size() ? corpus[i] : Mutated(corpus[random.Below(corpus.size())], random);
        const GraphPicture picture = DecodePicture(input.data(), input.size());
        const DecodeMemory memory = LastDecodeMemory();
        peak = std::max(peak, memory.Peak);
        refused += memory.Refused;
        if (memory.Peak > DecodeMemoryLimit) {
            std::fprintf(stderr, "input %llu: %zu bytes allocated, over the limit\n",
                         static_cast<unsigned long long>(i), memory.Peak);
            return 1;
        }
        if (!WellFormed(picture) || !PictureSizeAllowed(picture.Width, picture.Height)) {
            std::fprintf(stderr, "input %llu: a %d x %d picture of %zu pixels\n",
                         static_cast<unsigned long long>(i), picture.Width, picture.Height,
                         picture.Pixels.size());
            return 1;
        }
        decoded += !picture.Pixels.empty();
        for (const GraphColor pixel : picture.Pixels)
            digest = digest * 0x100000001B3ull ^ pixel;
    }
    std::printf("picture_fuzz: %zu seeds and %llu inputs from them (seed %llu): %llu decoded, "
                "%llu stopped by the memory counter; peak %zu bytes of %zu allowed; pixel "
                "digest %016llx\n",
                corpus.size(), static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(decoded),
                static_cast<unsigned long long>(refused), peak, DecodeMemoryLimit,
                static_cast<unsigned long long>(digest));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "make") == 0)
        return picturetest::WritePatternFiles(argv[2]) ? 0 : 1;
    if (argc == 5 && std::strcmp(argv[1], "run") == 0)
        return Run(argv[2], std::strtoull(argv[3], nullptr, 10),
                   std::strtoull(argv[4], nullptr, 10));
    std::fprintf(stderr, "usage: picture_fuzz make DIR | run DIR COUNT SEED\n");
    return 2;
}
