// File internals: the picture format a file name asks for.
#pragma once

#include "GraphState.h"
#include "PictureEncoder.h"

#include <optional>
#include <string_view>

namespace graph::detail {

// The format a file name asks for by its extension, .png or .bmp in any case of
// letters; empty for any other name.
std::optional<PictureFormat> PictureFormatFor(std::wstring_view path);

} // namespace graph::detail
