// PNG and BMP decoding by stb_image, compiled here with everything of it
// static, so its symbols cannot meet another copy in a user's program. Only
// the two formats are built: its JPEG decoder writes out of bounds on bad
// Huffman tables (a JPEG goes to JpegDecoder.h's decoder instead), and GIF and
// PSD have published faults of their own. Its allocations go through a
// counter, because a small header can ask for a gigabyte and PNG's inflate
// grows its output without bound.
//
// stb_image trusts what it is given: it reads palette entries a file never
// defined, takes a cut file for a whole one and checks no checksum. So each
// file is checked here first, and given to it only when every pixel it can
// produce comes from the file: a PNG's chunks and checksums, a BMP's header
// and the extent of its pixel data, and every palette index.
#include "PictureDecoder.h"
#include "JpegDecoder.h"

#include "Checksums.h"
#include "Failure.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace graph::detail {
namespace {

DecodeMemory Counter{};
std::size_t Live = 0;

// Each block starts with its size, so a free can be counted; the header keeps
// the block's alignment.
constexpr std::size_t HeaderSize = alignof(std::max_align_t);

std::size_t BlockSize(void* block) {
    std::size_t size = 0;
    std::memcpy(&size, static_cast<unsigned char*>(block) - HeaderSize, sizeof(size));
    return size;
}

bool Admit(std::size_t growth) {
    if (growth > DecodeMemoryLimit - Live) {
        Counter.Refused = true;
        return false;
    }
    return true;
}

void* Counted(unsigned char* raw, std::size_t size) {
    if (!raw)
        return nullptr;
    std::memcpy(raw, &size, sizeof(size));
    Live += size;
    Counter.Peak = std::max(Counter.Peak, Live);
    return raw + HeaderSize;
}

// One large block that a decode freed, kept for the next one: a photo's
// pixels in fresh memory would cost a page fault every 4 KiB, a tenth of the
// decoding. SpareSize is what the block is known to hold at least.
unsigned char* Spare = nullptr;
std::size_t SpareSize = 0;
constexpr std::size_t SpareLeast = std::size_t{64} << 10;
constexpr std::size_t SpareMost = std::size_t{16} << 20;

unsigned char* Fresh(std::size_t size) {
    if (Spare && size <= SpareSize && size >= SpareSize / 2)
        return std::exchange(Spare, nullptr);
    return static_cast<unsigned char*>(std::malloc(size + HeaderSize));
}

void* CountedMalloc(std::size_t size) {
    if (!Admit(size))
        return nullptr;
    return Counted(Fresh(size), size);
}

void CountedFree(void* block) {
    if (!block)
        return;
    const std::size_t size = BlockSize(block);
    Live -= size;
    unsigned char* raw = static_cast<unsigned char*>(block) - HeaderSize;
    if (size < SpareLeast || size > SpareMost) {
        std::free(raw);
        return;
    }
    std::free(Spare);
    Spare = raw;
    SpareSize = size;
}

// The size the decoder passes is not trusted: the block's own header says.
void* CountedRealloc(void* block, std::size_t size) {
    if (!block)
        return CountedMalloc(size);
    const std::size_t old = BlockSize(block);
    if (size > old && !Admit(size - old))
        return nullptr;
    auto* raw = static_cast<unsigned char*>(
        std::realloc(static_cast<unsigned char*>(block) - HeaderSize, size + HeaderSize));
    if (!raw)
        return nullptr;
    Live -= old;
    return Counted(raw, size);
}

// The decoder at times copies nothing from or to a null pointer (a PNG whose
// first image chunk is empty), which memcpy does not allow.
void* CopyBytes(void* to, const void* from, std::size_t count) {
    return count ? std::memcpy(to, from, count) : to;
}

} // namespace
} // namespace graph::detail

namespace {
// stb_image's inflate never reads the zlib stream's Adler-32. Its one call of
// the block parser, in stbi__do_zlib, is routed through a check of ours: the
// parser's definition names it with `stbi__zbuf *a`, the call with `a`, and
// the first word of the first argument picks the name.
template <class Stream> int CheckedParseZlib(Stream* stream, int header);
} // namespace
#define stbi__parse_zlib(stream, header) GRAPH_PARSE_ZLIB_##stream, header)
#define GRAPH_PARSE_ZLIB_stbi__zbuf StbParseZlib(stbi__zbuf
#define GRAPH_PARSE_ZLIB_a CheckedParseZlib(a

#include "StbImageFlags.h"
#define STBI_MALLOC(size) graph::detail::CountedMalloc(size)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) graph::detail::CountedRealloc(block, newSize)
#define STBI_FREE(block) graph::detail::CountedFree(block)
#define memcpy(to, from, count) graph::detail::CopyBytes(to, from, count)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop
#undef memcpy
#undef stbi__parse_zlib
#undef GRAPH_PARSE_ZLIB_stbi__zbuf
#undef GRAPH_PARSE_ZLIB_a

namespace {

std::uint32_t Big32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

std::uint32_t Little16(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}

void PutLittle(std::vector<unsigned char>& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// After the last block: the four bytes that follow, at a byte boundary, are
// the Adler-32 of everything inflated. The bits the parser read ahead come
// first, then the bytes it has not reached.
template <class Stream> int CheckedParseZlib(Stream* stream, int header) {
    if (!StbParseZlib(stream, header))
        return 0;
    // Apple's variant of PNG has a bare deflate stream, with no checksum.
    if (!header)
        return 1;
    if (stream->num_bits < 0)
        return 0;
    std::uint32_t ahead = stream->code_buffer >> (stream->num_bits % 8);
    int bits = stream->num_bits - stream->num_bits % 8;
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t byte = 0;
        if (bits >= 8) {
            byte = ahead & 0xFF;
            ahead >>= 8;
            bits -= 8;
        } else if (stream->zbuffer < stream->zbuffer_end) {
            byte = *stream->zbuffer++;
        } else {
            return 0;
        }
        stored = stored << 8 | byte;
    }
    const auto* start = reinterpret_cast<const unsigned char*>(stream->zout_start);
    const auto length = static_cast<std::size_t>(stream->zout - stream->zout_start);
    return stored == graph::detail::Adler32(start, length) ? 1 : 0;
}

// What the checks found: a sound file, maybe rewritten for stb_image, and
// maybe a pixel that no index inside the palette can give.
struct Checked {
    bool Sound = false;
    // When not empty, the bytes to decode in the file's place.
    std::vector<unsigned char> Rewritten;
    // A decoded RGBA word (red in the low byte) that only a padded palette
    // entry gives: a pixel of it used an index past the file's palette.
    std::optional<std::uint32_t> PastPalette;
};

Checked Sound() {
    Checked checked;
    checked.Sound = true;
    return checked;
}

constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const unsigned char* bytes, std::size_t size) {
    return size >= sizeof(PngSignature) &&
           std::memcmp(bytes, PngSignature, sizeof(PngSignature)) == 0;
}

bool ChunkIs(const unsigned char* chunk, const char (&type)[5]) {
    return std::memcmp(chunk + 4, type, 4) == 0;
}

// A palette shorter than its indices can reach is padded, in a copy, to
// 2^depth entries of one colour that no entry of the file has; stb_image's
// palette past the file's entries is memory the file never set.
Checked PaddedPalette(const unsigned char* bytes, std::size_t size, std::size_t paletteAt,
                      std::size_t entries, std::size_t reach) {
    std::array<bool, 256> taken{};
    const unsigned char* palette = bytes + paletteAt + 8;
    for (std::size_t i = 0; i < entries; ++i) {
        if (palette[i * 3] == palette[i * 3 + 1] && palette[i * 3] == palette[i * 3 + 2])
            taken[palette[i * 3]] = true;
    }
    const auto grey =
        static_cast<std::uint32_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
    Checked checked = Sound();
    std::vector<unsigned char>& copy = checked.Rewritten;
    copy.reserve(size + (reach - entries) * 3);
    copy.assign(bytes, bytes + paletteAt);
    const auto length = static_cast<std::uint32_t>(reach * 3);
    for (int i = 3; i >= 0; --i)
        copy.push_back(static_cast<unsigned char>(length >> (8 * i)));
    copy.insert(copy.end(), bytes + paletteAt + 4, bytes + paletteAt + 8 + entries * 3);
    copy.insert(copy.end(), (reach - entries) * 3, static_cast<unsigned char>(grey));
    // stb_image reads no chunk's checksum, so the padded chunk keeps its old one.
    copy.insert(copy.end(), bytes + paletteAt + 8 + entries * 3, bytes + size);
    checked.PastPalette = 0xFF000000 | grey << 16 | grey << 8 | grey;
    return checked;
}

// A PNG whose chunks are all whole with their CRC-32 right, IHDR first and
// IEND last; bytes after IEND are no part of it.
Checked CheckPng(const unsigned char* bytes, std::size_t size) {
    std::size_t at = sizeof(PngSignature);
    bool first = true;
    int colour = 0;
    int depth = 0;
    std::size_t paletteAt = 0;
    std::size_t paletteEntries = 0;
    std::size_t transparencies = 0;
    for (;;) {
        if (size - at < 12)
            return {};
        const std::uint32_t length = Big32(bytes + at);
        if (length > size - at - 12)
            return {};
        const unsigned char* chunk = bytes + at;
        if (graph::detail::Crc32(chunk + 4, length + 4) != Big32(chunk + 8 + length))
            return {};
        if (first != ChunkIs(chunk, "IHDR") || (first && length != 13))
            return {};
        if (first) {
            depth = chunk[16];
            colour = chunk[17];
        } else if (ChunkIs(chunk, "PLTE")) {
            if (paletteAt != 0 || length % 3 != 0)
                return {};
            paletteAt = at;
            paletteEntries = length / 3;
        } else if (ChunkIs(chunk, "tRNS")) {
            transparencies = length;
        } else if (ChunkIs(chunk, "IEND")) {
            break;
        }
        first = false;
        at += 12 + length;
    }
    constexpr int paletteColour = 3;
    if (colour != paletteColour || paletteAt == 0 || depth < 1 || depth > 8)
        return Sound();
    const std::size_t reach = std::size_t{1} << depth;
    if (transparencies > paletteEntries)
        return {};
    if (paletteEntries == 0 || paletteEntries >= reach)
        return Sound();
    return PaddedPalette(bytes, size, paletteAt, paletteEntries, reach);
}

// The header fields of a BMP that the checks need.
struct BmpHeader {
    std::uint32_t Offset; // where the pixel data starts
    std::uint32_t Size;   // of the info header: 12 for OS/2's, 40 and more for Windows'
    std::int64_t Width;
    std::int64_t Height; // negative: rows top down
    std::uint32_t Bits;
    std::uint32_t End; // where the header (and any masks after it) ends
};

std::optional<BmpHeader> ReadBmpHeader(const unsigned char* bytes, std::size_t size) {
    constexpr std::size_t fileHeader = 14;
    if (size < fileHeader + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    BmpHeader header{};
    header.Offset = graph::detail::Word(bytes + 10);
    header.Size = graph::detail::Word(bytes + 14);
    constexpr std::uint32_t sizes[] = {12, 40, 56, 108, 124};
    if (std::find(std::begin(sizes), std::end(sizes), header.Size) == std::end(sizes) ||
        size < fileHeader + header.Size)
        return std::nullopt;
    const unsigned char* info = bytes + fileHeader;
    std::uint32_t planes = 0;
    std::uint32_t compression = 0;
    if (header.Size == 12) {
        header.Width = Little16(info + 4);
        header.Height = Little16(info + 6);
        planes = Little16(info + 8);
        header.Bits = Little16(info + 10);
    } else {
        header.Width = static_cast<std::int32_t>(graph::detail::Word(info + 4));
        header.Height = static_cast<std::int32_t>(graph::detail::Word(info + 8));
        planes = Little16(info + 12);
        header.Bits = Little16(info + 14);
        compression = graph::detail::Word(info + 16);
    }
    // Uncompressed, or BI_BITFIELDS, whose three masks follow a 40-byte header.
    constexpr std::uint32_t bitFields = 3;
    const bool masks = compression == bitFields && header.Size == 40;
    header.End = static_cast<std::uint32_t>(fileHeader + header.Size + (masks ? 12 : 0));
    constexpr std::uint32_t depths[] = {1, 4, 8, 16, 24, 32};
    if (planes != 1 || (compression != 0 && compression != bitFields) ||
        std::find(std::begin(depths), std::end(depths), header.Bits) == std::end(depths) ||
        header.Width <= 0 || header.Height == 0 || size < header.End)
        return std::nullopt;
    return header;
}

std::uint64_t BmpStride(const BmpHeader& header) {
    return (static_cast<std::uint64_t>(header.Width) * header.Bits + 31) / 32 * 4;
}

// True when every pixel's index lies inside the palette's entries.
bool IndicesInside(const unsigned char* bytes, const BmpHeader& header, std::uint32_t entries) {
    const std::uint64_t stride = BmpStride(header);
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(header.Height));
    const auto width = static_cast<std::uint64_t>(header.Width);
    const std::uint32_t mask = (1u << header.Bits) - 1;
    for (std::uint64_t y = 0; y < rows; ++y) {
        const unsigned char* row = bytes + header.Offset + y * stride;
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint64_t bit = x * header.Bits;
            const std::uint32_t index = row[bit / 8] >> (8 - header.Bits - bit % 8) & mask;
            if (index >= entries)
                return false;
        }
    }
    return true;
}

// An OS/2 BMP with a palette as a Windows one, in a copy: a 40-byte header
// and 4-byte entries, which stb_image reads right (it miscounts OS/2's 3-byte
// entries).
std::vector<unsigned char> WindowsBmp(const unsigned char* bytes, const BmpHeader& header,
                                      std::uint32_t entries) {
    // The pixel data lies inside the file: it fits in memory.
    const auto data =
        static_cast<std::size_t>(BmpStride(header) * static_cast<std::uint64_t>(header.Height));
    const std::uint32_t offset = 14 + 40 + entries * 4;
    std::vector<unsigned char> copy{'B', 'M'};
    copy.reserve(offset + data);
    PutLittle(copy, static_cast<std::uint32_t>(offset + data), 4);
    PutLittle(copy, 0, 4);
    PutLittle(copy, offset, 4);
    PutLittle(copy, 40, 4);
    PutLittle(copy, static_cast<std::uint32_t>(header.Width), 4);
    PutLittle(copy, static_cast<std::uint32_t>(header.Height), 4);
    PutLittle(copy, 1, 2);
    PutLittle(copy, header.Bits, 2);
    PutLittle(copy, 0, 4); // uncompressed
    PutLittle(copy, static_cast<std::uint32_t>(data), 4);
    PutLittle(copy, 0, 4);
    PutLittle(copy, 0, 4);
    PutLittle(copy, entries, 4);
    PutLittle(copy, 0, 4);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const unsigned char* entry = bytes + header.End + i * 3;
        copy.insert(copy.end(), {entry[0], entry[1], entry[2], 0});
    }
    copy.insert(copy.end(), bytes + header.Offset, bytes + header.Offset + data);
    return copy;
}

// A BMP whose pixel data, rows x stride from its offset, lies inside the
// bytes given, after its header and palette; with a palette, every index
// inside it.
Checked CheckBmp(const unsigned char* bytes, std::size_t size) {
    const std::optional<BmpHeader> header = ReadBmpHeader(bytes, size);
    if (!header || header->Offset < header->End || header->Offset > size)
        return {};
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(header->Height));
    if (rows * BmpStride(*header) > size - header->Offset)
        return {};
    if (header->Bits > 8)
        return Sound();
    const std::uint32_t entrySize = header->Size == 12 ? 3 : 4;
    const std::uint32_t entries = (header->Offset - header->End) / entrySize;
    constexpr std::uint32_t mostEntries = 256;
    if (entries == 0 || entries > mostEntries || !IndicesInside(bytes, *header, entries))
        return {};
    Checked checked = Sound();
    if (header->Size == 12)
        checked.Rewritten = WindowsBmp(bytes, *header, entries);
    return checked;
}

Checked CheckFile(const unsigned char* bytes, std::size_t size) {
    return IsPng(bytes, size) ? CheckPng(bytes, size) : CheckBmp(bytes, size);
}

} // namespace

namespace graph::detail {

bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 && width <= PictureSideLimit && height <= PictureSideLimit &&
           width * height <= PicturePixelLimit;
}

bool WellFormed(const GraphPicture& picture) {
    return picture.Width >= 0 && picture.Height >= 0 &&
           static_cast<std::uint64_t>(picture.Width) * static_cast<std::uint64_t>(picture.Height) ==
               picture.Pixels.size();
}

DecodeMemory LastDecodeMemory() {
    return Counter;
}

} // namespace graph::detail

namespace {

struct ImageFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

// Walks decoded RGBA bytes as picture pixels.
struct PixelReader {
    using iterator_category = std::forward_iterator_tag;
    using value_type = GraphColor;
    using difference_type = std::ptrdiff_t;
    using pointer = const GraphColor*;
    using reference = GraphColor;

    const stbi_uc* At;

    GraphColor operator*() const {
        GraphColor word = 0;
        std::memcpy(&word, At, sizeof(word));
        return word ^ 0xFF000000;
    }
    PixelReader& operator++() {
        At += 4;
        return *this;
    }
    PixelReader operator++(int) {
        PixelReader before = *this;
        At += 4;
        return before;
    }
    bool operator==(const PixelReader&) const = default;
};

bool Holds(const stbi_uc* rgba, std::size_t count, std::uint32_t word) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, rgba + i * 4, sizeof(pixel));
        if (pixel == word)
            return true;
    }
    return false;
}

// Whether the bytes start as a PNG or a BMP does: a failure after that is a
// corrupt file, not another format.
bool KnownSignature(const stbi_uc* bytes, int size) {
    constexpr stbi_uc png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(bytes, png, sizeof png) == 0)
        return true;
    return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// Why a file that the checks refused is refused: a header over the limits is
// named as such even where the rest of the file is cut or corrupt.
const char* RefusedFileCause(const stbi_uc* bytes, int size) {
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes, size, &width, &height, &channels)) {
        if (height < 0 && height != INT_MIN)
            height = -height;
        if (width > 0 && height > 0 && !graph::detail::PictureSizeAllowed(width, height))
            return "the picture is larger than 16384 pixels on a side or 2^24 in all";
    }
    return KnownSignature(bytes, size) ? "the file is corrupt" : "not a PNG, BMP or JPEG file";
}

GraphPicture Decode(const stbi_uc* file, int fileSize) {
    using namespace graph::detail;
    const Checked checked = CheckFile(file, static_cast<std::size_t>(fileSize));
    if (!checked.Sound || checked.Rewritten.size() > INT32_MAX)
        return Fail<GraphPicture>(RefusedFileCause(file, fileSize));
    const bool rewritten = !checked.Rewritten.empty();
    const stbi_uc* bytes = rewritten ? checked.Rewritten.data() : file;
    const int size = rewritten ? static_cast<int>(checked.Rewritten.size()) : fileSize;
    int width = 0;
    int height = 0;
    int channels = 0;
    // The header alone first: a picture over the limits is refused before
    // anything is allocated for it.
    if (!stbi_info_from_memory(bytes, size, &width, &height, &channels))
        return Fail<GraphPicture>(KnownSignature(bytes, size) ? "the file is corrupt"
                                                              : "not a PNG, BMP or JPEG file");
    // The header's own height: a top-down BMP's is negative.
    if (height < 0 && height != INT_MIN)
        height = -height;
    if (width <= 0 || height <= 0 || !PictureSizeAllowed(width, height))
        return Fail<GraphPicture>(
            width <= 0 || height <= 0
                ? "the file is corrupt"
                : "the picture is larger than 16384 pixels on a side or 2^24 in all");
    int decodedWidth = 0;
    int decodedHeight = 0;
    const std::unique_ptr<stbi_uc, ImageFree> rgba(
        stbi_load_from_memory(bytes, size, &decodedWidth, &decodedHeight, &channels, 4));
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!rgba || decodedWidth != width || decodedHeight != height ||
        (checked.PastPalette && Holds(rgba.get(), count, *checked.PastPalette)))
        return Fail<GraphPicture>(Counter.Refused ? "decoding needs more than 512 MiB of memory"
                                                  : "the file is corrupt");
    // An RGBA pixel read as a little-endian word is 0xAABBGGRR, and 255 - a is
    // a ^ 0xFF: one exclusive or makes it a picture pixel. The words are
    // written once, straight into the picture's memory.
    GraphPicture picture;
    picture.Pixels.assign(PixelReader{rgba.get()}, PixelReader{rgba.get() + count * 4});
    picture.Width = width;
    picture.Height = height;
    return picture;
}

// A JPEG's own frame header is held to the limits before its decoder sees
// the file.
GraphPicture DecodeJpegFile(const unsigned char* bytes, std::size_t size) {
    using namespace graph::detail;
    const std::optional<JpegFrame> frame = ReadJpegFrame(bytes, size);
    if (!frame)
        return Fail<GraphPicture>(
            "the JPEG has no baseline or progressive frame header of 1 or 3 components "
            "before its first scan, or more than 256 scans");
    if (frame->Width <= 0 || frame->Height <= 0)
        return Fail<GraphPicture>("the file is corrupt");
    if (!PictureSizeAllowed(frame->Width, frame->Height))
        return Fail<GraphPicture>(
            "the picture is larger than 16384 pixels on a side or 2^24 in all");
    return DecodeJpeg(bytes, size, *frame);
}

} // namespace

GraphPicture DecodePicture(const void* data, std::size_t size) {
    using graph::detail::Fail;
    const graph::detail::FailureScope scope("DecodePicture");
    graph::detail::Counter = {};
    graph::detail::Live = 0;
    if (!data || size == 0)
        return Fail<GraphPicture>("there are no bytes to decode");
    if (size > INT32_MAX)
        return Fail<GraphPicture>("more than INT32_MAX bytes");
    try {
        const auto* bytes = static_cast<const stbi_uc*>(data);
        if (graph::detail::IsJpeg(bytes, size))
            return DecodeJpegFile(bytes, size);
        return Decode(bytes, static_cast<int>(size));
    } catch (const std::bad_alloc&) {
        return Fail<GraphPicture>("not enough memory");
    }
}
