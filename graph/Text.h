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
// is longer than INT32_MAX bytes, or memory runs out.
std::optional<WideText> ToWide(UINT codePage, DWORD flags, std::string_view text);
// What text measuring keeps between calls, under the buffer lock. No
// constructor: usable from any static constructor.
struct TTextState {
    HGDIOBJ MeasuredFont; // the font MaxCharWidth belongs to
    LONG MaxCharWidth;
};
extern TTextState TextState;
// SelectFont's request: the face cut to 31 characters or at its first NUL.
LOGFONTA FontRequest(std::string_view name, std::int32_t height, std::int32_t weight, bool italic,
                     bool underline, bool strikeOut, std::int32_t escapement);
// The same from a UTF-16 face, never cut between the halves of a surrogate pair.
LOGFONTW FontRequest(std::wstring_view name, std::int32_t height, std::int32_t weight, bool italic,
                     bool underline, bool strikeOut, std::int32_t escapement);

} // namespace graph::detail
