// The picture encoder, shared by the library's SaveGraph and by the test and
// documentation programs that write pictures without the library. It only
// encodes: the caller decides where the bytes go.
#pragma once

#include <cstdint>

namespace graph::detail {

enum class PictureFormat { Png, Bmp };

// Receives the encoded file piece by piece, in order (the encoder's own
// callback type, so no cast stands between them).
using PictureSink = void (*)(void* context, void* data, int size);

// Encodes width x height pixels of `channels` bytes each (red, green, blue,
// then alpha when there are 4), rows top down without padding; false when the
// encoder refuses the picture.
bool EncodePicture(PictureFormat format, int width, int height, int channels,
                   const unsigned char* samples, PictureSink sink, void* context);

// Fills rows top, top + 1, ... top + count - 1 with 3-byte samples (red,
// green, blue), top down without padding; false if they cannot be had.
using RowSource = bool (*)(void* context, int top, int count, unsigned char* samples);

// Encodes an opaque width x height picture that need not be held at once:
// the rows come from source in bands of at most bandRows, and each band goes
// to the sink before the next is asked for. A BMP is the same 24-bit file as
// EncodePicture's; a PNG's image data is stored in deflate blocks without
// compression. False when a band cannot be had or the picture is too large
// for the format.
bool EncodePictureInRows(PictureFormat format, int width, int height, int bandRows,
                         RowSource source, void* sourceContext, PictureSink sink,
                         void* sinkContext);

} // namespace graph::detail
