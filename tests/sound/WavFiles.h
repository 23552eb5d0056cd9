// WAV files written chunk by chunk, for the tests and the fuzz harness: the
// fields as the format has them, any of them wrong on purpose. No Windows
// header, so the native fuzz build uses it too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace soundtest {

using Bytes = std::vector<unsigned char>;

inline void Put(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A chunk with its name, size and body, padded to an even length.
inline Bytes Chunk(const char* name, const Bytes& body) {
    Bytes out(name, name + 4);
    Put(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2)
        out.push_back(0);
    return out;
}

// A "fmt " chunk; the block size and byte rate follow from the rest unless given.
inline Bytes Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                 std::uint16_t blockAlign = 0, std::uint32_t byteRate = 0) {
    if (!blockAlign)
        blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    if (!byteRate)
        byteRate = rate * blockAlign;
    Bytes body;
    Put(body, tag, 2);
    Put(body, channels, 2);
    Put(body, rate, 4);
    Put(body, byteRate, 4);
    Put(body, blockAlign, 2);
    Put(body, bits, 2);
    return Chunk("fmt ", body);
}

// WAVE_FORMAT_EXTENSIBLE at 44100 Hz with a sub-format code and its GUID's
// standard tail (guidLast changes its last byte).
inline Bytes Extensible(std::uint16_t code, std::uint16_t channels, std::uint16_t bits,
                        unsigned char guidLast = 0x71) {
    Bytes body = Fmt(0xFFFE, channels, 44100, bits);
    body.erase(body.begin(), body.begin() + 8);
    Put(body, 22, 2);
    Put(body, bits, 2);
    Put(body, channels == 1 ? 4 : 3, 4);
    Put(body, code, 2);
    const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, guidLast};
    body.insert(body.end(), tail, tail + 14);
    return Chunk("fmt ", body);
}

// The RIFF chunk around the chunks; sizeChange makes its size field disagree.
inline Bytes Riff(std::initializer_list<Bytes> chunks, std::int64_t sizeChange = 0) {
    Bytes inside{'W', 'A', 'V', 'E'};
    for (const Bytes& chunk : chunks)
        inside.insert(inside.end(), chunk.begin(), chunk.end());
    Bytes out{'R', 'I', 'F', 'F'};
    Put(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(inside.size()) + sizeChange), 4);
    out.insert(out.end(), inside.begin(), inside.end());
    return out;
}

} // namespace soundtest
