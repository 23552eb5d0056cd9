// Text internals: conversion to UTF-16 and the font request.
#pragma once

#include "GraphState.h"

#include <memory>
#include <optional>
#include <string_view>

namespace graph::detail {

// Text as UTF-16 from MultiByteToWideChar, NUL-terminated; Length excludes the NUL.
struct WideText {
    std::unique_ptr<wchar_t[]> Chars;
    int Length = 0;
};
// Converts text in codePage with flags; empty if the conversion fails, the text
// is longer than INT_MAX bytes, or memory runs out.
std::optional<WideText> ToWide(UINT codePage, DWORD flags, std::string_view text);
LOGFONTA FontRequest(std::string_view name, std::int32_t height, std::int32_t weight, bool italic,
                     bool underline, bool strikeOut, std::int32_t escapement);

} // namespace graph::detail
