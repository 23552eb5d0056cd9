// JPEG's frame-header check, on files built here marker by marker: what it
// reads and refuses, and that DecodePicture refuses a header over the limits
// before the platform's decoder is loaded or anything is allocated for it.
// What real files decode to is checked against ImageMagick by the scenarios.
#include "JpegHeader.h"
#include "PictureDecoder.h"

#include <Graph.h>

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace graph::detail;
using Bytes = std::vector<unsigned char>;

void Append(Bytes& bytes, std::initializer_list<unsigned> values) {
    for (const unsigned value : values)
        bytes.push_back(static_cast<unsigned char>(value));
}

void Segment(Bytes& bytes, unsigned code, const Bytes& payload) {
    const auto length = static_cast<unsigned>(payload.size() + 2);
    Append(bytes, {0xFF, code, length >> 8, length & 0xFF});
    bytes.insert(bytes.end(), payload.begin(), payload.end());
}

// A JPEG of one colour (every coefficient 0: mid grey): one quantisation
// table of ones, Huffman tables whose one code, "0", means a DC difference of
// 0 and, for AC, the end of the block, so each block is two 0 bits. The frame
// header and the scans are the fields of this record.
struct JpegFile {
    unsigned width = 16;
    unsigned height = 8;
    unsigned components = 3;
    unsigned frameCode = 0xC0;
    bool scanFirst = false;
    int scans = 1;
    // Entropy-coded bytes of each scan after the blocks, as they stand.
    Bytes trailing{};

    Bytes Frame() const {
        Bytes payload;
        Append(payload, {8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, components});
        for (unsigned c = 1; c <= components; ++c)
            Append(payload, {c, 0x11, 0});
        return payload;
    }
    void Scans(Bytes& bytes) const {
        Bytes header{static_cast<unsigned char>(components)};
        for (unsigned c = 1; c <= components; ++c)
            Append(header, {c, 0});
        Append(header, {0, 63, 0});
        // Two bits a block, padded with ones; a few bytes at most for a
        // header over the limits, whose blocks never get decoded.
        const std::uint64_t blocks = std::uint64_t{(width + 7) / 8} * ((height + 7) / 8);
        const std::uint64_t bits = std::min<std::uint64_t>(blocks * components * 2, 64);
        Bytes data(static_cast<std::size_t>((bits + 7) / 8), 0);
        if (bits % 8)
            data.back() = static_cast<unsigned char>(0xFF >> (bits % 8));
        data.insert(data.end(), trailing.begin(), trailing.end());
        for (int s = 0; s < scans; ++s) {
            Segment(bytes, 0xDA, header);
            bytes.insert(bytes.end(), data.begin(), data.end());
        }
    }
    Bytes Build() const {
        Bytes bytes{0xFF, 0xD8};
        Bytes quantisation(65, 1);
        quantisation[0] = 0;
        Segment(bytes, 0xDB, quantisation);
        // Class and table, 16 code counts (one code of 1 bit), its symbol 0.
        Bytes dc(18, 0);
        dc[1] = 1;
        Bytes ac = dc;
        ac[0] = 0x10;
        Segment(bytes, 0xC4, dc);
        Segment(bytes, 0xC4, ac);
        if (scanFirst)
            Scans(bytes);
        Segment(bytes, frameCode, Frame());
        if (!scanFirst)
            Scans(bytes);
        Append(bytes, {0xFF, 0xD9});
        return bytes;
    }
};

std::optional<JpegFrame> Read(const Bytes& bytes) {
    return ReadJpegFrame(bytes.data(), bytes.size());
}

TEST(ReadJpegFrame, ReadsTheFirstFrameHeader) {
    const struct {
        const char* name;
        JpegFile file;
        std::int32_t width, height, components;
    } cases[] = {
        {"baseline colour", {.width = 640, .height = 480}, 640, 480, 3},
        {"baseline grey", {.width = 641, .height = 479, .components = 1}, 641, 479, 1},
        {"extended sequential", {.frameCode = 0xC1}, 16, 8, 3},
        {"progressive", {.frameCode = 0xC2}, 16, 8, 3},
        {"60000 x 60000, for the limits to refuse",
         {.width = 60000, .height = 60000},
         60000,
         60000,
         3},
        {"256 scans", {.scans = 256}, 16, 8, 3},
        {"stuffed bytes and restarts inside a scan",
         {.scans = 256, .trailing = {0xFF, 0x00, 0xFF, 0xD0, 0xFF, 0xFF, 0xD7}},
         16,
         8,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<JpegFrame> frame = Read(c.file.Build());
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->Width, c.width);
        EXPECT_EQ(frame->Height, c.height);
        EXPECT_EQ(frame->Components, c.components);
    }
}

TEST(ReadJpegFrame, RefusesWhatTheLimitsCannotBeCheckedOn) {
    const struct {
        const char* name;
        JpegFile file;
    } cases[] = {
        {"4 components", {.components = 4}},
        {"2 components", {.components = 2}},
        {"no frame header before the first scan", {.scanFirst = true}},
        {"a lossless frame header first", {.frameCode = 0xC3}},
        {"an arithmetic-coded frame header first", {.frameCode = 0xC9}},
        {"257 scans", {.scans = 257}},
        {"257 scans, with stuffed bytes, restarts and fill bytes",
         {.scans = 257, .trailing = {0xFF, 0x00, 0xFF, 0xD3, 0xFF, 0xFF, 0xD7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(c.file.Build()).has_value());
    }
}

TEST(ReadJpegFrame, WalksSegmentsByTheirLengths) {
    const Bytes plain = JpegFile{}.Build();
    // A frame header inside an application segment is the segment's data.
    Bytes hidden(plain.begin(), plain.begin() + 2);
    Bytes application;
    Segment(application, 0xC0, JpegFile{.width = 60000}.Frame());
    Segment(hidden, 0xE1, application);
    hidden.insert(hidden.end(), plain.begin() + 2, plain.end());
    // Bytes between segments, and fill bytes before a marker, are skipped:
    // here after the quantisation table, the first segment.
    const std::size_t afterTable = 2 + 2 + 2 + 65;
    Bytes filled(plain.begin(), plain.begin() + afterTable);
    Append(filled, {0x12, 0x34, 0xFF, 0xFF});
    filled.insert(filled.end(), plain.begin() + afterTable, plain.end());
    for (const Bytes& bytes : {hidden, filled}) {
        const std::optional<JpegFrame> frame = Read(bytes);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->Width, 16);
    }
    // Every truncation before the frame header's component count.
    std::size_t frameAt = 2;
    while (plain[frameAt] != 0xFF || plain[frameAt + 1] != 0xC0)
        ++frameAt;
    const std::size_t countEnd = frameAt + 10;
    for (std::size_t size = 0; size < countEnd; ++size)
        EXPECT_FALSE(ReadJpegFrame(plain.data(), size).has_value()) << size << " bytes";
    EXPECT_TRUE(ReadJpegFrame(plain.data(), countEnd).has_value());
    const Bytes notJpeg{0xFF, 0xD8, 0x00, 0xFF, 0xC0};
    EXPECT_FALSE(Read(notJpeg).has_value());
}

SIZE_T PeakCommit() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
               ? counters.PeakPagefileUsage
               : 0;
}

// Refused before the platform's decoder is even loaded: it would decode the
// whole claimed frame at once.
TEST(DecodePicture, RefusesAJpegHeaderOverTheLimitsBeforeItsDecoder) {
    const struct {
        const char* name;
        JpegFile file;
    } cases[] = {
        {"60000 x 60000", {.width = 60000, .height = 60000}},
        {"16385 x 1", {.width = 16385, .height = 1}},
        {"4097 x 4096", {.width = 4097, .height = 4096}},
        {"4 components", {.components = 4}},
        {"no SOF before SOS", {.scanFirst = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.file.Build();
        const SIZE_T before = PeakCommit();
        const GraphPicture picture = DecodePicture(bytes.data(), bytes.size());
        EXPECT_TRUE(picture.Pixels.empty());
        EXPECT_EQ(picture.Width, 0);
        EXPECT_LT(PeakCommit() - before, SIZE_T{1} << 20);
        EXPECT_LT(LastDecodeMemory().Peak, std::size_t{1} << 20);
        EXPECT_EQ(GetModuleHandleW(L"windowscodecs.dll"), nullptr);
    }
}

// The files built here are ones the platform decodes: the refusals above are
// of files it would have taken.
TEST(DecodePicture, DecodesAJpegBuiltHereWithinTheLimits) {
    const struct {
        const char* name;
        JpegFile file;
        GraphColor colour;
    } cases[] = {
        {"colour", {.width = 16, .height = 8}, 0x808080},
        {"grey", {.width = 9, .height = 17, .components = 1}, 0x808080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.file.Build();
        const GraphPicture picture = DecodePicture(bytes.data(), bytes.size());
        ASSERT_EQ(picture.Width, static_cast<std::int32_t>(c.file.width));
        ASSERT_EQ(picture.Height, static_cast<std::int32_t>(c.file.height));
        for (const GraphColor pixel : picture.Pixels)
            ASSERT_EQ(pixel, c.colour);
    }
}

} // namespace
