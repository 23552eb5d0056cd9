// The JPEG row's file and its raw side: the platform's imaging component
// called straight, as a program without the library would.
#pragma once

#include <Graph.h>

#include <string>
#include <vector>

namespace graphbench {

// Writes an opaque picture as a baseline JPEG with the platform's encoder;
// false when it cannot.
bool WriteJpeg(const std::string& path, const GraphPicture& picture);

// The raw path LoadPicture of a JPEG is measured against: the file read with
// ReadFile into bytes, CoInitializeEx, the imaging factory, the frame decoded
// to 32bppBGRA into pixels, and CoUninitialize. False when any step fails.
bool DecodeJpegRaw(const std::string& path, std::vector<unsigned char>& bytes,
                   std::vector<unsigned char>& pixels);

} // namespace graphbench
