// JPEG's frame header, read by the library itself, pure, so that a file's
// limits are checked before the platform's decoder sees it: that decoder
// decodes the whole frame at once, whatever size the header claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace graph::detail {

// The most scans a JPEG may have: each scan of a progressive file passes over
// the whole frame again.
inline constexpr int JpegScanLimit = 256;

// The first frame header's size and its number of colour components.
struct JpegFrame {
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t Components;
};

// True when the bytes start as every JPEG does: FF D8 FF.
bool IsJpeg(const unsigned char* bytes, std::size_t size);
// The frame a JPEG declares: its first frame header, which must be baseline,
// extended or progressive (SOF0, SOF1, SOF2) and come before its first scan,
// with 1 or 3 components; the file has at most JpegScanLimit scans. Empty for
// any other file. The size is the header's, not yet held to any limit.
std::optional<JpegFrame> ReadJpegFrame(const unsigned char* bytes, std::size_t size);

} // namespace graph::detail
