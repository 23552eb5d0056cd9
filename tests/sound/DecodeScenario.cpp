// sound_decode_scenario check LIST | save WAV RAW
//   check: LIST has one line per WAV file made by sox, "name raw bits
//     encoding": each file is loaded with LoadSound and compared with the
//     stated rule applied to sox's own dump of its samples (raw, in the
//     file's encoding: unsigned, signed or float). Names every mismatch;
//     exit status 1 if any.
//   save: writes a stereo 32000 Hz sound with SaveSound to WAV and its
//     samples, as 16-bit little-endian, to RAW, for sox to read back.
#include <Graph.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return value;
}

// The rules of Graph.h, applied to one sample as sox dumps it.
std::int16_t Rule(const unsigned char* p, int bits, const std::string& encoding) {
    const std::uint32_t value = Le(p, bits / 8);
    if (encoding == "float") {
        float f = 0;
        std::memcpy(&f, &value, sizeof f);
        if (std::isnan(f))
            return 0;
        const double scaled = std::round(static_cast<double>(f) * 32767);
        return static_cast<std::int16_t>(scaled > 32767    ? 32767
                                         : scaled < -32768 ? -32768
                                                           : scaled);
    }
    if (bits == 8)
        return static_cast<std::int16_t>((static_cast<int>(value) - 128) * 256);
    return static_cast<std::int16_t>(value >> (bits - 16));
}

int Check(const std::string& list) {
    std::ifstream in(list);
    std::string line;
    int failures = 0, checked = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, raw, encoding;
        int bits = 0, channels = 0, rate = 0;
        if (!(fields >> name >> raw >> bits >> encoding >> channels >> rate))
            continue;
        ++checked;
        const std::vector<unsigned char> dump = ReadAll(raw);
        const GraphSound sound = LoadSound(name);
        const std::size_t width = static_cast<std::size_t>(bits / 8);
        const std::size_t count = dump.size() / width;
        if (sound.SampleRate != rate || sound.Channels != channels ||
            sound.Samples.size() != count || count == 0) {
            std::printf("%s: %d Hz, %d channels, %zu samples; sox: %d Hz, %d, %zu\n", name.c_str(),
                        sound.SampleRate, sound.Channels, sound.Samples.size(), rate, channels,
                        count);
            ++failures;
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::int16_t expected = Rule(dump.data() + i * width, bits, encoding);
            if (sound.Samples[i] != expected) {
                std::printf("%s: sample %zu is %d, not %d\n", name.c_str(), i, sound.Samples[i],
                            expected);
                ++failures;
                break;
            }
        }
    }
    std::printf("%d files checked, %d failed\n", checked, failures);
    return failures || checked == 0 ? 1 : 0;
}

int Save(const std::string& wav, const std::string& raw) {
    GraphSound sound{32000, 2, {}};
    for (int i = 0; i < 32000; ++i) {
        sound.Samples.push_back(static_cast<std::int16_t>(i * 7919 % 65536 - 32768));
        sound.Samples.push_back(static_cast<std::int16_t>(-(i * 31)));
    }
    if (!SaveSound(wav, sound))
        return 1;
    std::ofstream out(raw, std::ios::binary);
    for (const std::int16_t sample : sound.Samples) {
        const unsigned char bytes[2] = {
            static_cast<unsigned char>(sample),
            static_cast<unsigned char>(static_cast<std::uint16_t>(sample) >> 8)};
        out.write(reinterpret_cast<const char*>(bytes), 2);
    }
    return out ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "check" && argc == 3)
        return Check(argv[2]);
    if (mode == "save" && argc == 4)
        return Save(argv[2], argv[3]);
    std::fprintf(stderr, "usage: sound_decode_scenario check LIST | save WAV RAW\n");
    return 2;
}
