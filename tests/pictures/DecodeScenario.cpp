// decode_scenario make DIR | check DIR NAME BITS | empty DIR NAME | prefixes DIR NAME WHOLE
//   make: writes DIR/pattern.rgba and the tests' own files (PatternFiles.h).
//   check: loads DIR/NAME with LoadPicture and compares it with DIR/NAME.rgba,
//     ImageMagick's decoding (BITS 16: big-endian samples, of which the high
//     byte counts).
//   empty: LoadPicture of DIR/NAME must give the empty picture.
//   prefixes: DecodePicture of every proper prefix of DIR/NAME must give the
//     empty picture, and of the whole file a picture if WHOLE is "whole".
#include "PatternFiles.h"

#include <Graph.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace picturetest;

// Runs one LoadPicture scenario per process and reports it by exit code, with details of a
// mismatch on stderr. main picks the mode, and Check compares the decoded pixels with reference
// bytes read here. Binary mode keeps Windows from translating line ends, and a file that cannot be
// opened gives an empty vector.
std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Empty(const GraphPicture& picture) {
    return picture.Width == 0 && picture.Height == 0 && picture.Pixels.empty();
}

// The expected samples are read a row at a time: at the limits they are
// 128 MiB, beside the picture in a 32-bit process.
int Check(const std::string& dir, const std::string& name, int bits) {
    const GraphPicture picture = LoadPicture(dir + "/" + name);
    std::ifstream expected(dir + "/" + name + ".rgba", std::ios::binary | std::ios::ate);
    const std::size_t sample = bits == 16 ? 2 : 1;
    const auto expectedSize = static_cast<std::size_t>(expected.tellg());
    expected.seekg(0);
    if (picture.Pixels.empty() || picture.Pixels.size() * 4 * sample != expectedSize) {
        std::fprintf(stderr, "%s: %d x %d, %zu pixels; ImageMagick gives %zu bytes\n", name.c_str(),
                     picture.Width, picture.Height, picture.Pixels.size(), expectedSize);
        return 1;
    }
    std::vector<char> row(static_cast<std::size_t>(picture.Width) * 4 * sample);
    for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
        const std::size_t x = i % static_cast<std::size_t>(picture.Width);
        if (x == 0 && !expected.read(row.data(), static_cast<std::streamsize>(row.size()))) {
            std::fprintf(stderr, "%s: cannot read ImageMagick's samples\n", name.c_str());
            return 1;
        }
        const GraphColor pixel = picture.Pixels[i];
        const unsigned char got[4] = {static_cast<unsigned char>(pixel),
                                      static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel >> 16),
                                      static_cast<unsigned char>(255 - (pixel >> 24))};
        for (std::size_t c = 0; c < 4; ++c) {
            const auto want = static_cast<unsigned char>(row[(x * 4 + c) * sample]);
            if (got[c] != want) {
                std::fprintf(stderr, "%s: pixel %zu channel %zu is %u, ImageMagick gives %u\n",
                             name.c_str(), i, c, got[c], want);
                return 1;
            }
        }
    }
    return 0;
}

int Prefixes(const std::string& dir, const std::string& name, bool whole) {
    const std::vector<unsigned char> bytes = ReadBytes(dir + "/" + name);
    for (std::size_t size = 1; size < bytes.size(); ++size) {
        const GraphPicture picture = DecodePicture(bytes.data(), size);
        if (!Empty(picture)) {
            std::fprintf(stderr, "%s: the first %zu of %zu bytes decode as %d x %d\n", name.c_str(),
                         size, bytes.size(), picture.Width, picture.Height);
            return 1;
        }
    }
    if (Empty(DecodePicture(bytes.data(), bytes.size())) == whole) {
        std::fprintf(stderr, "%s: the whole file %s\n", name.c_str(),
                     whole ? "does not decode" : "decodes");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "make") == 0) {
        const bool written = WritePatternFiles(argv[2]);
        return written ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "check") == 0)
        return Check(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "empty") == 0) {
        const GraphPicture picture = LoadPicture(std::string(argv[2]) + "/" + argv[3]);
        if (Empty(picture))
            return 0;
        std::fprintf(stderr, "%s: decoded as %d x %d\n", argv[3], picture.Width, picture.Height);
        return 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "prefixes") == 0)
        return Prefixes(argv[2], argv[3], std::strcmp(argv[4], "whole") == 0);
    return 2;
}
