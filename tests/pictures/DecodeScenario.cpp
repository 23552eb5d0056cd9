// decode_scenario make DIR | check DIR NAME BITS | empty DIR NAME
//   make: writes DIR/pattern.rgba, a 37 x 23 RGBA picture with every kind of
//     alpha, and the BMPs ImageMagick does not write, by a header writer of
//     this program's own: top-down 24- and 32-bit, 32-bit with alpha in
//     BI_BITFIELDS, and 32-bit whose fourth bytes are all 0.
//   check: loads DIR/NAME with LoadPicture and compares it with DIR/NAME.rgba,
//     ImageMagick's decoding (BITS 16: big-endian samples, of which the high
//     byte counts).
//   empty: LoadPicture of DIR/NAME must give the empty picture.
#include <Graph.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int Width = 37;
constexpr int Height = 23;

std::vector<unsigned char> Pattern() {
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

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void Put(std::vector<unsigned char>& file, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        file.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A BMP of the pattern: bits 24 or 32; topDown; alphaMask: BI_BITFIELDS with a
// BITMAPV4HEADER; zeroAlpha: 32-bit BI_RGB with every fourth byte 0.
std::vector<unsigned char> Bmp(int bits, bool topDown, bool alphaMask, bool zeroAlpha) {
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

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Check(const std::string& dir, const std::string& name, int bits) {
    const GraphPicture picture = LoadPicture(dir + "/" + name);
    const std::vector<unsigned char> expected = ReadBytes(dir + "/" + name + ".rgba");
    const std::size_t sample = bits == 16 ? 2 : 1;
    if (picture.Pixels.empty() || picture.Pixels.size() * 4 * sample != expected.size()) {
        std::fprintf(stderr, "%s: %d x %d, %zu pixels; ImageMagick gives %zu bytes\n", name.c_str(),
                     picture.Width, picture.Height, picture.Pixels.size(), expected.size());
        return 1;
    }
    for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
        const GraphColor pixel = picture.Pixels[i];
        const unsigned char got[4] = {static_cast<unsigned char>(pixel),
                                      static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel >> 16),
                                      static_cast<unsigned char>(255 - (pixel >> 24))};
        for (std::size_t c = 0; c < 4; ++c) {
            const unsigned char want = expected[(i * 4 + c) * sample];
            if (got[c] != want) {
                std::fprintf(stderr, "%s: pixel %zu channel %zu is %u, ImageMagick gives %u\n",
                             name.c_str(), i, c, got[c], want);
                return 1;
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "make") == 0) {
        const std::string dir = argv[2];
        const bool written = WriteBytes(dir + "/pattern.rgba", Pattern()) &&
                             WriteBytes(dir + "/topdown24.bmp", Bmp(24, true, false, false)) &&
                             WriteBytes(dir + "/topdown32.bmp", Bmp(32, true, true, false)) &&
                             WriteBytes(dir + "/alpha32.bmp", Bmp(32, false, true, false)) &&
                             WriteBytes(dir + "/zeroalpha32.bmp", Bmp(32, false, false, true));
        return written ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "check") == 0)
        return Check(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "empty") == 0) {
        const GraphPicture picture = LoadPicture(std::string(argv[2]) + "/" + argv[3]);
        if (picture.Width == 0 && picture.Height == 0 && picture.Pixels.empty())
            return 0;
        std::fprintf(stderr, "%s: decoded as %d x %d\n", argv[3], picture.Width, picture.Height);
        return 1;
    }
    return 2;
}
