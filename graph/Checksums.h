// The checksums of PNG files: each chunk's CRC-32 (ISO 3309, as zlib's
// crc32) and the image data's Adler-32 (as zlib's adler32), for the decoder's
// checks and the row writer. Pure and header-only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace graph::detail {

// Four bytes as a little-endian word.
inline std::uint32_t Word(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::uint32_t Crc32(const unsigned char* bytes, std::size_t size) {
    // Eight bytes a step, through eight tables: the chunks of a photo are
    // checked at a few gigabytes a second.
    static constexpr auto tables = [] {
        std::array<std::array<std::uint32_t, 256>, 8> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::size_t s = 1; s < 8; ++s) {
            for (std::size_t i = 0; i < 256; ++i)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFF;
    for (; size >= 8; bytes += 8, size -= 8) {
        const std::uint32_t low = crc ^ Word(bytes);
        const std::uint32_t high = Word(bytes + 4);
        crc = tables[7][low & 0xFF] ^ tables[6][low >> 8 & 0xFF] ^ tables[5][low >> 16 & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][high >> 8 & 0xFF] ^
              tables[1][high >> 16 & 0xFF] ^ tables[0][high >> 24];
    }
    for (; size > 0; ++bytes, --size)
        crc = tables[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The Adler-32 of what adler already covers followed by the bytes.
inline std::uint32_t Adler32(const unsigned char* bytes, std::size_t size,
                             std::uint32_t adler = 1) {
    constexpr std::uint32_t modulus = 65521;
    // The most bytes whose sums cannot overflow 32 bits before the modulus.
    constexpr std::size_t run = 5552;
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
    while (size > 0) {
        std::size_t count = std::min(size, run);
        size -= count;
        // Eight bytes a step in two sums that do not wait for each other.
        for (; count >= 8; bytes += 8, count -= 8) {
            const std::uint32_t sum = 0u + bytes[0] + bytes[1] + bytes[2] + bytes[3] + bytes[4] +
                                      bytes[5] + bytes[6] + bytes[7];
            const std::uint32_t weighted = 8u * bytes[0] + 7u * bytes[1] + 6u * bytes[2] +
                                           5u * bytes[3] + 4u * bytes[4] + 3u * bytes[5] +
                                           2u * bytes[6] + bytes[7];
            b += 8 * a + weighted;
            a += sum;
        }
        for (; count > 0; ++bytes, --count) {
            a += *bytes;
            b += a;
        }
        a %= modulus;
        b %= modulus;
    }
    return b << 16 | a;
}

} // namespace graph::detail
