// PNG and BMP encoding by stb_image_write, compiled here with everything of it
// static, so its symbols cannot meet another copy of it in a user's program.
// Its file functions are left out: the library writes the file itself, beside
// the target first, so that a failure never leaves part of a picture behind.
#include "PictureEncoder.h"

#include "Checksums.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
// GCC's overflow check misreads the header's growing-array macros once they are
// inlined here (a known false report), and a system include does not cover it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

namespace graph::detail {

bool EncodePicture(PictureFormat format, int width, int height, int channels,
                   const unsigned char* samples, PictureSink sink, void* context) {
    // The encoder counts the file's bytes in int; leave it room for headers and
    // the PNG filter bytes.
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
        static_cast<long long>(width) * height * channels > INT_MAX / 2)
        return false;
    if (format == PictureFormat::Png)
        return stbi_write_png_to_func(sink, context, width, height, channels, samples,
                                      width * channels) != 0;
    return stbi_write_bmp_to_func(sink, context, width, height, channels, samples) != 0;
}

namespace {

void PutLittle(std::vector<unsigned char>& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutBig(std::vector<unsigned char>& bytes, std::uint32_t value) {
    for (int i = 3; i >= 0; --i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Hands the bytes to the sink in pieces the sink's int can count.
void Send(PictureSink sink, void* context, std::vector<unsigned char>& bytes) {
    constexpr std::size_t piece = std::size_t{1} << 30;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        sink(context, bytes.data() + at, static_cast<int>(std::min(piece, bytes.size() - at)));
    bytes.clear();
}

// The same header as stb_image_write's BMP: 24 bits, rows bottom up.
bool BmpInRows(int width, int height, int bandRows, RowSource source, void* sourceContext,
               PictureSink sink, void* sinkContext) {
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t stride = (rowBytes + 3) & ~std::size_t{3};
    const std::uint64_t fileSize =
        54 + static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
    if (fileSize > UINT32_MAX)
        return false;
    std::vector<unsigned char> out{'B', 'M'};
    PutLittle(out, static_cast<std::uint32_t>(fileSize), 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 54, 4);
    PutLittle(out, 40, 4);
    PutLittle(out, static_cast<std::uint32_t>(width), 4);
    PutLittle(out, static_cast<std::uint32_t>(height), 4);
    PutLittle(out, 1, 2);
    PutLittle(out, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLittle(out, 0, 4);
    Send(sink, sinkContext, out);
    std::vector<unsigned char> samples;
    for (int bottom = height; bottom > 0;) {
        const int count = std::min(bandRows, bottom);
        const int top = bottom - count;
        samples.resize(rowBytes * static_cast<std::size_t>(count));
        if (!source(sourceContext, top, count, samples.data()))
            return false;
        out.reserve(stride * static_cast<std::size_t>(count));
        for (int row = count - 1; row >= 0; --row) {
            const unsigned char* rgb = samples.data() + rowBytes * static_cast<std::size_t>(row);
            for (std::size_t i = 0; i < rowBytes; i += 3)
                out.insert(out.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
            out.resize(out.size() + stride - rowBytes, 0);
        }
        Send(sink, sinkContext, out);
        bottom = top;
    }
    return true;
}

void SendChunk(PictureSink sink, void* context, const char (&type)[5],
               std::vector<unsigned char>& data) {
    std::vector<unsigned char> chunk;
    chunk.reserve(data.size() + 12);
    PutBig(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    PutBig(chunk, Crc32(chunk.data() + 4, chunk.size() - 4));
    Send(sink, context, chunk);
    data.clear();
}

// An RGB PNG whose zlib stream is stored blocks, one IDAT chunk a band.
bool PngInRows(int width, int height, int bandRows, RowSource source, void* sourceContext,
               PictureSink sink, void* sinkContext) {
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> out(std::begin(signature), std::end(signature));
    Send(sink, sinkContext, out);
    PutBig(out, static_cast<std::uint32_t>(width));
    PutBig(out, static_cast<std::uint32_t>(height));
    out.insert(out.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, not interlaced
    SendChunk(sink, sinkContext, "IHDR", out);

    // The zlib header: deflate with a 32 KiB window, no dictionary.
    out = {0x78, 0x01};
    std::uint32_t adler = 1;
    std::vector<unsigned char> samples;
    std::vector<unsigned char> raw;
    for (int top = 0; top < height;) {
        const int count = std::min(bandRows, height - top);
        samples.resize(rowBytes * static_cast<std::size_t>(count));
        if (!source(sourceContext, top, count, samples.data()))
            return false;
        raw.clear();
        for (int row = 0; row < count; ++row) {
            raw.push_back(0); // no filter
            const auto at = samples.begin() + static_cast<std::ptrdiff_t>(rowBytes) * row;
            raw.insert(raw.end(), at, at + static_cast<std::ptrdiff_t>(rowBytes));
        }
        adler = Adler32(raw.data(), raw.size(), adler);
        top += count;
        constexpr std::size_t block = 65535;
        for (std::size_t at = 0; at < raw.size(); at += block) {
            const std::size_t size = std::min(block, raw.size() - at);
            const bool last = top == height && at + size == raw.size();
            out.push_back(last ? 1 : 0);
            PutLittle(out, static_cast<std::uint32_t>(size), 2);
            PutLittle(out, static_cast<std::uint32_t>(~size & 0xFFFF), 2);
            out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                       raw.begin() + static_cast<std::ptrdiff_t>(at + size));
        }
        if (top == height)
            PutBig(out, adler);
        SendChunk(sink, sinkContext, "IDAT", out);
    }
    SendChunk(sink, sinkContext, "IEND", out);
    return true;
}

} // namespace

bool EncodePictureInRows(PictureFormat format, int width, int height, int bandRows,
                         RowSource source, void* sourceContext, PictureSink sink,
                         void* sinkContext) {
    // A band's chunk must stay under PNG's 2^31 - 1 bytes.
    constexpr std::int64_t mostBand = std::int64_t{1} << 30;
    if (width <= 0 || height <= 0 || bandRows <= 0 ||
        static_cast<std::int64_t>(width) * 3 * bandRows > mostBand)
        return false;
    return format == PictureFormat::Png
               ? PngInRows(width, height, bandRows, source, sourceContext, sink, sinkContext)
               : BmpInRows(width, height, bandRows, source, sourceContext, sink, sinkContext);
}

} // namespace graph::detail
