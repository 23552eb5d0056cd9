// The JPEG decoder that DecodePicture hands a file to once its frame header
// is checked. The Windows build decodes with the platform's imaging component
// (JpegDecoder.cpp); the native fuzz build, which has no platform, links one
// that refuses every JPEG.
#pragma once

#include "Graph.h"
#include "JpegHeader.h"

#include <cstddef>

namespace graph::detail {

// Opaque pixels of exactly the frame's size, or an empty picture.
GraphPicture DecodeJpeg(const unsigned char* bytes, std::size_t size, const JpegFrame& frame);

} // namespace graph::detail
