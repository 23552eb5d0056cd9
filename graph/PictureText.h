// Text on a picture that is the drawing target, composed by the library: the
// platform draws it white on black into scratch memory with an antialiased
// copy of the font, and that coverage is the alpha with which the font colour
// goes "over" the picture, as DrawPicture composes.
#pragma once

#include "Target.h"

#include <cstdint>
#include <optional>

namespace graph::detail {

// One line of text as the platform takes it: Narrow (ANSI) or Wide, Length characters.
struct TextRun {
    const char* Narrow;
    const wchar_t* Wide;
    int Length;
};

// The rectangle of target pixels that text drawn at (x, y) may change: the
// text's extent grown by growth on each side, turned counterclockwise by
// escapement (tenths of a degree) about (x, y), and clipped to a width x
// height target. Empty when none of it lies on the target.
struct TextScratch {
    std::int32_t Left;
    std::int32_t Top;
    std::int32_t Width;
    std::int32_t Height;
};
std::optional<TextScratch> TextScratchRect(std::int32_t x, std::int32_t y, SIZE extent,
                                           std::int32_t growth, std::int32_t escapement,
                                           std::int32_t width, std::int32_t height);

// Draws the text at (x, y) on the picture with its font, font colour and,
// in opaque background mode, its box filled with the background colour first;
// with clip, nothing outside it changes.
void WritePictureText(const TargetPicture& picture, std::int32_t x, std::int32_t y,
                      const TextRun& text, const RECT* clip = nullptr);

} // namespace graph::detail
