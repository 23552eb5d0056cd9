// The checksums of PNG files: each chunk's CRC-32 (ISO 3309, as zlib's
// crc32) and the image data's Adler-32 (as zlib's adler32), for the decoder's
// checks and the row writer. Pure and header-only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#include <wmmintrin.h>
#endif

namespace graph::detail {

// Four bytes as a little-endian word.
inline std::uint32_t Word(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The CRC-32 register after the bytes, from the register before them (not
// inverted), eight bytes a step through eight tables: what Crc32 does
// without carry-less multiplication.
inline std::uint32_t Crc32Scalar(const unsigned char* bytes, std::size_t size,
                                 std::uint32_t crc = 0xFFFFFFFF) {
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
    for (; size >= 8; bytes += 8, size -= 8) {
        const std::uint32_t low = crc ^ Word(bytes);
        const std::uint32_t high = Word(bytes + 4);
        crc = tables[7][low & 0xFF] ^ tables[6][low >> 8 & 0xFF] ^ tables[5][low >> 16 & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][high >> 8 & 0xFF] ^
              tables[1][high >> 16 & 0xFF] ^ tables[0][high >> 24];
    }
    for (; size > 0; ++bytes, --size)
        crc = tables[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
    return crc;
}

#if defined(__i386__) || defined(__x86_64__)
__attribute__((target("sse2"), always_inline)) inline __m128i Load16(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The sum of the four 32-bit lanes.
__attribute__((target("sse2"), always_inline)) inline std::uint32_t Lanes(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
}

// x's two halves each carried 128 bits further by k's, added to next.
__attribute__((target("pclmul,sse2"), always_inline)) inline __m128i Fold16(__m128i x, __m128i k,
                                                                            __m128i next) {
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}
#endif

#if defined(__i386__) || defined(__x86_64__)
// Folds 64 bytes a step by carry-less multiplication (Intel's "Fast CRC
// Computation for Generic Polynomials Using PCLMULQDQ", with the constants of
// the bit-reflected polynomial), then reduces to 32 bits by Barrett's method;
// bytes past a multiple of 16 go through the tables.
__attribute__((target("pclmul,sse2"))) inline std::uint32_t
Crc32Folded(const unsigned char* bytes, std::size_t size, std::uint32_t crc = 0xFFFFFFFF) {
    if (size < 64)
        return Crc32Scalar(bytes, size, crc);
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i polynomial = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i x1 = _mm_xor_si128(Load16(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = Load16(bytes + 16);
    __m128i x3 = Load16(bytes + 32);
    __m128i x4 = Load16(bytes + 48);
    bytes += 64;
    size -= 64;
    for (; size >= 64; bytes += 64, size -= 64) {
        x1 = Fold16(x1, k1k2, Load16(bytes));
        x2 = Fold16(x2, k1k2, Load16(bytes + 16));
        x3 = Fold16(x3, k1k2, Load16(bytes + 32));
        x4 = Fold16(x4, k1k2, Load16(bytes + 48));
    }
    x1 = Fold16(x1, k3k4, x2);
    x1 = Fold16(x1, k3k4, x3);
    x1 = Fold16(x1, k3k4, x4);
    for (; size >= 16; bytes += 16, size -= 16)
        x1 = Fold16(x1, k3k4, Load16(bytes));
    // 128 bits to 64, then to 32 by Barrett's reduction.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4),
                       _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
    __m128i x2b = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), polynomial, 0x10);
    x2b = _mm_clmulepi64_si128(_mm_and_si128(x2b, low32), polynomial, 0x00);
    x1 = _mm_xor_si128(x1, x2b);
    const auto folded = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
    return Crc32Scalar(bytes, size, folded);
}
#endif

// The CRC-32 of the bytes: a photo's chunks are checked at several gigabytes
// a second where the processor multiplies without carries.
inline std::uint32_t Crc32(const unsigned char* bytes, std::size_t size) {
#if defined(__i386__) || defined(__x86_64__)
    static const bool folds =
        (__builtin_cpu_init(), __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2"));
    if (folds)
        return ~Crc32Folded(bytes, size);
#endif
    return ~Crc32Scalar(bytes, size);
}

// The Adler-32 of what adler already covers followed by the bytes, a byte
// at a time: what Adler32 does without vector instructions.
inline std::uint32_t Adler32Scalar(const unsigned char* bytes, std::size_t size,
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

#if defined(__i386__) || defined(__x86_64__)
// Sixteen bytes a step: their sum, and their sum weighted 16 down to 1, which
// is what they add to the second sum; the first sums before each step add 16
// times over.
__attribute__((target("sse2"))) inline std::uint32_t
Adler32Sse2(const unsigned char* bytes, std::size_t size, std::uint32_t adler = 1) {
    constexpr std::uint32_t modulus = 65521;
    // The most steps whose sums stay in 32 bits between two reductions.
    constexpr std::size_t run = 5552 / 16 * 16;
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i second = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (size >= 16) {
        const std::size_t count = std::min(size, run) / 16 * 16;
        size -= count;
        __m128i sums = zero;
        __m128i before = zero;
        __m128i weighted = zero;
        for (const unsigned char* end = bytes + count; bytes < end; bytes += 16) {
            const __m128i step = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
            before = _mm_add_epi32(before, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(step, zero));
            weighted =
                _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(step, zero), first));
            weighted =
                _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(step, zero), second));
        }
        const std::uint64_t second64 =
            b + std::uint64_t{a} * count + 16 * std::uint64_t{Lanes(before)} + Lanes(weighted);
        a = (a + Lanes(sums)) % modulus;
        b = static_cast<std::uint32_t>(second64 % modulus);
    }
    return Adler32Scalar(bytes, size, b << 16 | a);
}
#endif

// The Adler-32 of what adler already covers followed by the bytes.
inline std::uint32_t Adler32(const unsigned char* bytes, std::size_t size,
                             std::uint32_t adler = 1) {
#if defined(__i386__) || defined(__x86_64__)
    static const bool sse2 = (__builtin_cpu_init(), __builtin_cpu_supports("sse2"));
    if (sse2)
        return Adler32Sse2(bytes, size, adler);
#endif
    return Adler32Scalar(bytes, size, adler);
}

} // namespace graph::detail
