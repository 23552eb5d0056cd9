// PNG and BMP decoding by stb_image, compiled here with everything of it
// static, so its symbols cannot meet another copy in a user's program. Only
// the two formats are built: its JPEG decoder writes out of bounds on bad
// Huffman tables (a JPEG goes to JpegDecoder.h's decoder instead), and GIF and
// PSD have published faults of their own. Its allocations go through a
// counter, because a small header can ask for a gigabyte and PNG's inflate
// grows its output without bound.
#include "PictureDecoder.h"
#include "JpegDecoder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>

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

GraphPicture Decode(const stbi_uc* bytes, int size) {
    using namespace graph::detail;
    int width = 0;
    int height = 0;
    int channels = 0;
    // The header alone first: a picture over the limits is refused before
    // anything is allocated for it.
    if (!stbi_info_from_memory(bytes, size, &width, &height, &channels))
        return {};
    // The header's own height: a top-down BMP's is negative.
    if (height < 0 && height != INT_MIN)
        height = -height;
    if (width <= 0 || height <= 0 || !PictureSizeAllowed(width, height))
        return {};
    int decodedWidth = 0;
    int decodedHeight = 0;
    const std::unique_ptr<stbi_uc, ImageFree> rgba(
        stbi_load_from_memory(bytes, size, &decodedWidth, &decodedHeight, &channels, 4));
    if (!rgba || decodedWidth != width || decodedHeight != height)
        return {};
    // An RGBA pixel read as a little-endian word is 0xAABBGGRR, and 255 - a is
    // a ^ 0xFF: one exclusive or makes it a picture pixel. The words are
    // written once, straight into the picture's memory.
    GraphPicture picture;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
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
    if (!frame || frame->Width <= 0 || frame->Height <= 0 ||
        !PictureSizeAllowed(frame->Width, frame->Height))
        return {};
    return DecodeJpeg(bytes, size, *frame);
}

} // namespace

GraphPicture DecodePicture(const void* data, std::size_t size) {
    graph::detail::Counter = {};
    graph::detail::Live = 0;
    if (!data || size == 0 || size > INT32_MAX)
        return {};
    try {
        const auto* bytes = static_cast<const stbi_uc*>(data);
        if (graph::detail::IsJpeg(bytes, size))
            return DecodeJpegFile(bytes, size);
        return Decode(bytes, static_cast<int>(size));
    } catch (const std::bad_alloc&) {
        return {};
    }
}
