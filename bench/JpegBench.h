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
// to 32bppBGRA, and CoUninitialize. The pixels are in fresh memory, as a
// decode to a new picture has them (stbi_load's too); empty when any step
// fails.
std::vector<unsigned char> DecodeJpegRaw(const std::string& path,
                                         std::vector<unsigned char>& bytes);

} // namespace graphbench
