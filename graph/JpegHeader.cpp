// The JPEG frame header, read by walking the file's markers the way the
// platform's decoder reads them: segments by their lengths, and between them
// every byte that starts no segment passed over: a scan's entropy-coded data
// with its stuffed FF 00 and its restart markers, fill bytes, garbage. The
// walk goes on to the end of the image, so that every scan is counted.
#include "JpegHeader.h"

namespace graph::detail {
namespace {

constexpr unsigned char MarkerByte = 0xFF;
constexpr unsigned char EndOfImage = 0xD9;
constexpr unsigned char StartOfScan = 0xDA;
// The frame headers that a supported file starts with: baseline, extended
// sequential and progressive.
constexpr unsigned char LastSupportedFrame = 0xC2;

std::uint32_t Big16(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) << 8 | at[1];
}

// SOF0 to SOF15; C4 (Huffman tables), C8 (reserved) and CC (arithmetic
// conditioning) share the range without being frame headers.
bool IsFrameHeader(unsigned char code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Markers without a length: TEM, the restarts and SOI.
bool StandsAlone(unsigned char code) {
    return code == 0x01 || (code >= 0xD0 && code <= 0xD8);
}

} // namespace

bool IsJpeg(const unsigned char* bytes, std::size_t size) {
    return size >= 3 && bytes[0] == MarkerByte && bytes[1] == 0xD8 && bytes[2] == MarkerByte;
}

std::optional<JpegFrame> ReadJpegFrame(const unsigned char* bytes, std::size_t size) {
    if (!IsJpeg(bytes, size))
        return std::nullopt;
    std::optional<JpegFrame> frame;
    bool frameSeen = false;
    int scans = 0;
    std::size_t at = 2;
    while (at < size) {
        if (bytes[at] != MarkerByte) {
            ++at;
            continue;
        }
        while (at < size && bytes[at] == MarkerByte)
            ++at;
        if (at == size)
            break;
        const unsigned char code = bytes[at++];
        if (code == EndOfImage)
            break;
        if (code == 0 || StandsAlone(code))
            continue;
        if (size - at < 2 || Big16(bytes + at) < 2)
            break;
        const std::size_t length = Big16(bytes + at);
        const unsigned char* segment = bytes + at + 2;
        if (IsFrameHeader(code) && !frameSeen) {
            frameSeen = true;
            // Precision, height, width, component count.
            constexpr std::size_t fields = 6;
            if (code > LastSupportedFrame || length - 2 < fields || size - at - 2 < fields)
                return std::nullopt;
            const auto components = static_cast<std::int32_t>(segment[5]);
            if (components != 1 && components != 3)
                return std::nullopt;
            frame = JpegFrame{static_cast<std::int32_t>(Big16(segment + 3)),
                              static_cast<std::int32_t>(Big16(segment + 1)), components};
        }
        if (code == StartOfScan && (!frame || ++scans > JpegScanLimit))
            return std::nullopt;
        at = size - at < length ? size : at + length;
    }
    return frame;
}

} // namespace graph::detail
