// The test pictures' pattern, 37 x 23 RGBA pixels with every kind of alpha,
// and a BMP writer of the tests' own for the BMPs ImageMagick does not write:
// top-down 24- and 32-bit, 32-bit with alpha in BI_BITFIELDS, and 32-bit whose
// fourth bytes are all 0. Pure C++: the decode scenario and the native fuzz
// harness both use it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace picturetest {

inline constexpr int Width = 37;
inline constexpr int Height = 23;

inline std::vector<unsigned char> Pattern() {
    std::vector<unsigned char> rgba;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            rgba.push_back(static_cast<unsigned char>(x * 7));
            rgba.push_back(static_cast<unsigned char>(y * 11));
            rgba.push_back(static_cast<unsigned char>((x * y) ^ 0x5A));
            // Opaque, invisible and everything between.
            rgba.push_back(static_cast<unsigned char>(x < 5 ? 255 : x < 8 ? 0 : (x * 29 + y * 13)));
        }
    }
    return rgba;
}

inline bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline void Put(std::vector<unsigned char>& file, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        file.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A BMP of the pattern: bits 24 or 32; topDown; alphaMask: BI_BITFIELDS with a
// BITMAPV4HEADER; zeroAlpha: 32-bit BI_RGB with every fourth byte 0.
inline std::vector<unsigned char> Bmp(int bits, bool topDown, bool alphaMask, bool zeroAlpha) {
    const std::vector<unsigned char> rgba = Pattern();
    const std::uint32_t headerSize = alphaMask ? 108 : 40;
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(Width * bits / 8) + 3) & ~3u;
    const std::uint32_t offset = 14 + headerSize;
    std::vector<unsigned char> file{'B', 'M'};
    Put(file, offset + rowSize * Height, 4);
    Put(file, 0, 4);
    Put(file, offset, 4);
    Put(file, headerSize, 4);
    Put(file, Width, 4);
    Put(file, static_cast<std::uint32_t>(topDown ? -Height : Height), 4);
    Put(file, 1, 2);
    Put(file, static_cast<std::uint32_t>(bits), 2);
    Put(file, alphaMask ? 3 : 0, 4);
    Put(file, rowSize * Height, 4);
    Put(file, 2835, 4);
    Put(file, 2835, 4);
    Put(file, 0, 4);
    Put(file, 0, 4);
    if (alphaMask) {
        Put(file, 0x00FF0000, 4);
        Put(file, 0x0000FF00, 4);
        Put(file, 0x000000FF, 4);
        Put(file, 0xFF000000, 4);
        Put(file, 0x73524742, 4); // LCS_sRGB
        for (int i = 0; i < 12; ++i)
            Put(file, 0, 4); // endpoints and gamma
    }
    for (int row = 0; row < Height; ++row) {
        const int y = topDown ? row : Height - 1 - row;
        std::size_t written = 0;
        for (int x = 0; x < Width; ++x) {
            const unsigned char* p = &rgba[static_cast<std::size_t>((y * Width + x) * 4)];
            file.insert(file.end(), {p[2], p[1], p[0]});
            written += 3;
            if (bits == 32) {
                file.push_back(zeroAlpha ? 0 : p[3]);
                ++written;
            }
        }
        for (; written < rowSize; ++written)
            file.push_back(0);
    }
    return file;
}

// Writes DIR/pattern.rgba and the BMPs that ImageMagick does not write.
inline bool WritePatternFiles(const std::string& dir) {
    return WriteBytes(dir + "/pattern.rgba", Pattern()) &&
           WriteBytes(dir + "/topdown24.bmp", Bmp(24, true, false, false)) &&
           WriteBytes(dir + "/topdown32.bmp", Bmp(32, true, true, false)) &&
           WriteBytes(dir + "/alpha32.bmp", Bmp(32, false, true, false)) &&
           WriteBytes(dir + "/zeroalpha32.bmp", Bmp(32, false, false, true));
}

} // namespace picturetest
