// The fuzz build's JPEG decoder: the platform's is not there, so every JPEG
// that passes the frame-header check is refused here.
#include "JpegDecoder.h"

namespace graph::detail {

GraphPicture DecodeJpeg(const unsigned char*, std::size_t, const JpegFrame&) {
    return {};
}

} // namespace graph::detail
