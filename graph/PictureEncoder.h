// The picture encoder, shared by the library's SaveGraph and by the test and
// documentation programs that write pictures without the library. It only
// encodes: the caller decides where the bytes go.
#pragma once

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

} // namespace graph::detail
