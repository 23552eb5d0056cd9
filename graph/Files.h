// File internals: the picture format a file name asks for, and the file-safety
// rules that saving and loading share.
#pragma once

#include "GraphState.h"
#include "PictureEncoder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace graph::detail {

// The format a file name asks for by its extension, .png or .bmp in any case of
// letters; empty for any other name.
std::optional<PictureFormat> PictureFormatFor(std::wstring_view path);

// The largest file LoadPicture reads.
inline constexpr std::uint64_t LoadFileLimit = std::uint64_t{256} << 20;

// True when the path's full form (GetFullPathNameW) lies in the device
// namespace, \\.\...: CON, NUL.png and C:\x\COM1.bmp become \\.\CON and the
// like. A path whose full form cannot be had counts as one too.
bool InDeviceNamespace(const std::wstring& path);
// True for a path in the verbatim or the object namespace (\\?\..., \??\...)
// other than a drive path \\?\X:\... or \\?\UNC\...: such a name reaches a
// named pipe or any device past the device check, and is refused before
// anything is opened.
bool OutsideFileNamespaces(std::wstring_view path);
// The name of a side file for a target called targetName: "~" and digits from
// seed, never longer than targetName (nor than 10 characters), at least 2.
std::wstring SideName(std::wstring_view targetName, std::uint32_t seed);
// The attributes a side file takes from its target's: all but read-only (and
// the ones only the system sets); FILE_ATTRIBUTE_NORMAL when none is left.
DWORD SideAttributes(DWORD targetAttributes);
// Reads a whole disk file and decodes it; empty for any other handle (before a
// byte is read), a file over LoadFileLimit, or any failure.
GraphPicture LoadFromHandle(HANDLE file);
// Encodes the picture into a disk file; false, with nothing written, for any
// other handle.
bool WritePictureTo(HANDLE file, PictureFormat format, const GraphPicture& picture);

// The whole of the disk file at an ANSI (CP_ACP, flags 0) or UTF-8 (CP_UTF8,
// MB_ERR_INVALID_CHARS) path, read by LoadPicture's rules; empty on any failure.
std::optional<std::vector<unsigned char>> ReadWholeFile(UINT codePage, DWORD flags,
                                                        std::string_view path);
// Writes the bytes to the path by SavePicture's rules (a side file renamed
// over the target); false, with nothing left behind, on any failure.
bool ReplaceWholeFile(UINT codePage, DWORD flags, std::string_view path,
                      std::span<const unsigned char> bytes);

} // namespace graph::detail
