// The test pictures' pattern, 37 x 23 RGBA pixels with every kind of alpha,
// and writers of the tests' own for the files ImageMagick does not write:
// BMPs top-down, 16-bit, with alpha in BI_BITFIELDS, with 32-bit fourth bytes
// all 0, with short palettes or none; PNGs in stored deflate blocks, whose
// checksums are worked out here bit by bit, apart from the library's, so that
// each can be broken on its own. Pure C++: the decode scenario and the native
// fuzz harness both use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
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

using Bytes = std::vector<unsigned char>;

// A BMP of the pattern: bits 16 (5-5-5), 24 or 32; topDown; alphaMask:
// BI_BITFIELDS with a BITMAPV4HEADER; zeroAlpha: 32-bit BI_RGB with every
// fourth byte 0.
inline Bytes Bmp(int bits, bool topDown, bool alphaMask, bool zeroAlpha) {
    const std::vector<unsigned char> rgba = Pattern();
    const std::uint32_t headerSize = alphaMask ? 108 : 40;
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(Width * bits / 8) + 3) & ~3u;
    const std::uint32_t offset = 14 + headerSize;
    Bytes file{'B', 'M'};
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
            if (bits == 16) {
                Put(file,
                    static_cast<std::uint32_t>((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3),
                    2);
                written += 2;
                continue;
            }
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

// An 8-bit BMP of side x side pixels whose index is index(x, y), with
// `entries` grey palette entries in the file, however far the indices reach.
template <class Index> Bytes PaletteBmp(int side, std::uint32_t entries, Index index) {
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(side) + 3) & ~3u;
    const std::uint32_t offset = 14 + 40 + entries * 4;
    Bytes file{'B', 'M'};
    Put(file, offset + rowSize * static_cast<std::uint32_t>(side), 4);
    Put(file, 0, 4);
    Put(file, offset, 4);
    Put(file, 40, 4);
    Put(file, static_cast<std::uint32_t>(side), 4);
    Put(file, static_cast<std::uint32_t>(side), 4);
    Put(file, 1, 2);
    Put(file, 8, 2);
    for (int i = 0; i < 4; ++i)
        Put(file, 0, 4);
    Put(file, entries, 4); // colours used
    Put(file, 0, 4);
    for (std::uint32_t i = 0; i < entries; ++i)
        Put(file, i * 0x101010u, 4);
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x)
            file.push_back(static_cast<unsigned char>(index(x, y)));
        file.resize(file.size() + rowSize - static_cast<std::uint32_t>(side), 0);
    }
    return file;
}

// A 24-bit BMP header alone that claims width x height pixels.
inline Bytes BmpHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes file{'B', 'M'};
    Put(file, 58, 4);
    Put(file, 0, 4);
    Put(file, 54, 4);
    Put(file, 40, 4);
    Put(file, width, 4);
    Put(file, height, 4);
    Put(file, 1, 2);
    Put(file, 24, 2);
    for (int i = 0; i < 7; ++i)
        Put(file, 0, 4);
    return file;
}

inline std::uint32_t TestCrc(const unsigned char* bytes, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline std::uint32_t TestAdler(const unsigned char* bytes, std::size_t size) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

inline void PutBig(Bytes& file, std::uint32_t value) {
    for (int i = 3; i >= 0; --i)
        file.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

struct PngChunk {
    std::string Type;
    Bytes Data;
};

inline void PutChunk(Bytes& file, const PngChunk& chunk) {
    PutBig(file, static_cast<std::uint32_t>(chunk.Data.size()));
    const std::size_t start = file.size();
    file.insert(file.end(), chunk.Type.begin(), chunk.Type.end());
    file.insert(file.end(), chunk.Data.begin(), chunk.Data.end());
    PutBig(file, TestCrc(file.data() + start, file.size() - start));
}

// The zlib stream of raw in stored blocks, with its Adler-32.
inline Bytes StoredZlib(const Bytes& raw) {
    Bytes stream{0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t count = std::min<std::size_t>(raw.size() - at, 65535);
        stream.push_back(at + count == raw.size() ? 1 : 0);
        Put(stream, static_cast<std::uint32_t>(count), 2);
        Put(stream, static_cast<std::uint32_t>(~count & 0xFFFF), 2);
        stream.insert(stream.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                      raw.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
    } while (at < raw.size());
    PutBig(stream, TestAdler(raw.data(), raw.size()));
    return stream;
}

// The chunks of a PNG: IHDR, the given chunks, one IDAT of rows (each with
// its filter byte), IEND.
inline std::vector<PngChunk> PngChunks(int width, int height, int depth, int colour,
                                       const Bytes& rows, std::vector<PngChunk> before = {}) {
    Bytes header;
    PutBig(header, static_cast<std::uint32_t>(width));
    PutBig(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(),
                  {static_cast<unsigned char>(depth), static_cast<unsigned char>(colour), 0, 0, 0});
    std::vector<PngChunk> chunks{{"IHDR", header}};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back({"IDAT", StoredZlib(rows)});
    chunks.push_back({"IEND", {}});
    return chunks;
}

inline Bytes Png(const std::vector<PngChunk>& chunks) {
    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const PngChunk& chunk : chunks)
        PutChunk(file, chunk);
    return file;
}

// The pattern's colours as an RGB PNG.
inline std::vector<PngChunk> PatternPng() {
    const Bytes rgba = Pattern();
    Bytes rows;
    for (int y = 0; y < Height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < Width; ++x) {
            const auto at = static_cast<std::size_t>((y * Width + x) * 4);
            rows.insert(rows.end(), {rgba[at], rgba[at + 1], rgba[at + 2]});
        }
    }
    return PngChunks(Width, Height, 8, 2, rows);
}

// A palette PNG of side x side pixels at depth bits whose index is
// index(x, y), with `entries` PLTE entries and `alphas` tRNS entries.
template <class Index>
std::vector<PngChunk> PalettePng(int side, int depth, std::size_t entries, std::size_t alphas,
                                 Index index) {
    Bytes rows;
    for (int y = 0; y < side; ++y) {
        rows.push_back(0);
        unsigned bits = 0;
        unsigned value = 0;
        for (int x = 0; x < side; ++x) {
            value = value << depth | static_cast<unsigned>(index(x, y));
            bits += static_cast<unsigned>(depth);
            if (bits == 8 || x == side - 1) {
                rows.push_back(static_cast<unsigned char>(value << (8 - bits)));
                bits = 0;
                value = 0;
            }
        }
    }
    Bytes palette;
    for (std::size_t i = 0; i < entries; ++i)
        palette.insert(palette.end(),
                       {static_cast<unsigned char>(200 - i * 9), static_cast<unsigned char>(i * 40),
                        static_cast<unsigned char>(i * 11 + 5)});
    std::vector<PngChunk> before{{"PLTE", palette}};
    if (alphas > 0) {
        Bytes alpha;
        for (std::size_t i = 0; i < alphas; ++i)
            alpha.push_back(static_cast<unsigned char>(i * 100 + 20));
        before.push_back({"tRNS", alpha});
    }
    return PngChunks(side, side, depth, 3, rows, before);
}

// The files of the tests' own: each decoded as ImageMagick decodes it, or
// refused, with the fault it shows.
struct CraftedFile {
    const char* Name;
    Bytes Contents;
    bool Decoded;
};

inline std::vector<CraftedFile> CraftedFiles() {
    const auto every = [](int x, int y) { return y * 16 + x; };
    const auto fourColours = [](int x, int y) { return (x + 2 * y) % 4; };
    const auto belowThree = [](int x, int y) { return (x + y) % 4 == 3 ? 2 : (x + y) % 4; };
    const auto reachesThree = [](int x, int y) { return (x + y) % 4; };

    std::vector<PngChunk> crcFlipped = PatternPng();
    std::vector<PngChunk> adlerFlipped = PatternPng();
    adlerFlipped[1].Data.back() ^= 0x01;
    std::vector<PngChunk> storedFlipped = PatternPng();
    storedFlipped[1].Data[40] ^= 0x10;
    Bytes crcBroken = Png(crcFlipped);
    // The IDAT chunk's own CRC, its last four bytes before IEND's 12.
    crcBroken[crcBroken.size() - 12 - 1] ^= 0x01;
    Bytes storedStale = Png(PatternPng());
    // A bit in the stored block: both checksums stale.
    storedStale[8 + 25 + 8 + 40] ^= 0x10;
    std::vector<PngChunk> noEnd = PatternPng();
    noEnd.pop_back();
    std::vector<PngChunk> headerSecond = PatternPng();
    headerSecond.insert(headerSecond.begin(), PngChunk{"tEXt", {'a', 0, 'b'}});

    return {
        {"stored.png", Png(PatternPng()), true},
        {"palette-short-used.png", Png(PalettePng(16, 8, 4, 0, fourColours)), true},
        {"palette-short-used-trns.png", Png(PalettePng(16, 8, 4, 2, fourColours)), true},
        {"palette-2bit-short-used.png", Png(PalettePng(16, 2, 3, 0, belowThree)), true},
        {"palette-past-plte.png", Png(PalettePng(16, 8, 1, 0, every)), false},
        {"palette-past-plte-trns.png", Png(PalettePng(16, 8, 1, 1, every)), false},
        {"palette-2bit-past-plte.png", Png(PalettePng(16, 2, 3, 0, reachesThree)), false},
        {"crc-flipped.png", crcBroken, false},
        {"adler-flipped.png", Png(adlerFlipped), false},
        {"stored-bit-stale-checksums.png", storedStale, false},
        {"stored-bit-stale-adler.png", Png(storedFlipped), false},
        {"ihdr-not-first.png", Png(headerSecond), false},
        {"no-iend.png", Png(noEnd), false},
        {"rgb16.bmp", Bmp(16, false, false, false), true},
        {"palette-short-used.bmp", PaletteBmp(16, 4, fourColours), true},
        {"palette-past-entries.bmp", PaletteBmp(16, 2, every), false},
        {"palette-none.bmp", PaletteBmp(16, 0, fourColours), false},
        {"claims-16384x1024.bmp", BmpHeaderOnly(16384, 1024), false},
    };
}

// Writes DIR/pattern.rgba, the BMPs that ImageMagick does not write and the
// crafted files, listed by name in DIR/crafted-decoded.txt and
// DIR/crafted-refused.txt.
inline bool WritePatternFiles(const std::string& dir) {
    bool written = WriteBytes(dir + "/pattern.rgba", Pattern()) &&
                   WriteBytes(dir + "/topdown24.bmp", Bmp(24, true, false, false)) &&
                   WriteBytes(dir + "/topdown32.bmp", Bmp(32, true, true, false)) &&
                   WriteBytes(dir + "/alpha32.bmp", Bmp(32, false, true, false)) &&
                   WriteBytes(dir + "/zeroalpha32.bmp", Bmp(32, false, false, true));
    std::string decoded;
    std::string refused;
    for (const CraftedFile& file : CraftedFiles()) {
        written = written && WriteBytes(dir + "/" + file.Name, file.Contents);
        (file.Decoded ? decoded : refused) += std::string(file.Name) + "\n";
    }
    return written &&
           WriteBytes(dir + "/crafted-decoded.txt", Bytes(decoded.begin(), decoded.end())) &&
           WriteBytes(dir + "/crafted-refused.txt", Bytes(refused.begin(), refused.end()));
}

} // namespace picturetest
