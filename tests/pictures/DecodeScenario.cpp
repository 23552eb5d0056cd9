// decode_scenario make DIR | check DIR NAME BITS | empty DIR NAME
//   make: writes DIR/pattern.rgba and the tests' own BMPs (PatternFiles.h).
//   check: loads DIR/NAME with LoadPicture and compares it with DIR/NAME.rgba,
//     ImageMagick's decoding (BITS 16: big-endian samples, of which the high
//     byte counts).
//   empty: LoadPicture of DIR/NAME must give the empty picture.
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

int Check(const std::string& dir, const std::string& name, int bits) {
    const GraphPicture picture = LoadPicture(dir + "/" + name);
    const std::vector<unsigned char> expected = ReadBytes(dir + "/" + name + ".rgba");
    const std::size_t sample = bits == 16 ? 2 : 1;
    // The test for no pixels comes first because an empty picture and a missing reference would
    // otherwise match at 0 bytes. A 37 x 23 picture needs 3404 bytes, or 6808 with 16-bit samples.
    if (picture.Pixels.empty() || picture.Pixels.size() * 4 * sample != expected.size()) {
        std::fprintf(stderr, "%s: %d x %d, %zu pixels; ImageMagick gives %zu bytes\n", name.c_str(),
                     picture.Width, picture.Height, picture.Pixels.size(), expected.size());
        return 1;
    }
    for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
        const GraphColor pixel = picture.Pixels[i];
        // The top byte of a pixel is transparency, the reverse of alpha: 0x40112233 becomes 33 22
        // 11 BF.
        const unsigned char got[4] = {static_cast<unsigned char>(pixel),
                                      static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel >> 16),
                                      static_cast<unsigned char>(255 - (pixel >> 24))};
        for (std::size_t c = 0; c < 4; ++c) {
            // With 16-bit samples, pixel 1 channel 2 is at (4 + 2) * 2 = 12, its high byte.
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
        const bool written = WritePatternFiles(argv[2]);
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
    // Bad arguments give 2, apart from the 1 of a failed scenario.
    return 2;
}
