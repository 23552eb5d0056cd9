// PNG and BMP encoding by stb_image_write, compiled here with everything of it
// static, so its symbols cannot meet another copy of it in a user's program.
// Its file functions are left out: the library writes the file itself, beside
// the target first, so that a failure never leaves part of a picture behind.
#include "PictureEncoder.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
// GCC's overflow check misreads the header's growing-array macros once they are
// inlined here (a known false report), and a system include does not cover it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <climits>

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

} // namespace graph::detail
