// WAV files on disk: read whole and decoded from memory, and written by the
// pictures' rules, through a side file renamed over the target.
#include "Files.h"
#include "SoundDecoder.h"

#include <exception>

namespace graph::detail {
namespace {

GraphSound Load(UINT codePage, DWORD flags, std::string_view path) {
    const std::optional<std::vector<unsigned char>> bytes = ReadWholeFile(codePage, flags, path);
    return bytes ? DecodeSound(bytes->data(), bytes->size()) : GraphSound{};
}

bool Save(UINT codePage, DWORD flags, std::string_view path, const GraphSound& sound) {
    const std::optional<std::vector<unsigned char>> bytes = EncodeSound(sound);
    return bytes && ReplaceWholeFile(codePage, flags, path, *bytes);
}

std::string_view Bytes(std::u8string_view path) {
    return {reinterpret_cast<const char*>(path.data()), path.size()};
}

} // namespace
} // namespace graph::detail

GraphSound LoadSound(std::string_view path) {
    try {
        return graph::detail::Load(CP_ACP, 0, path);
    } catch (const std::exception&) {
        return {};
    }
}

GraphSound LoadSound(std::u8string_view path) {
    try {
        return graph::detail::Load(CP_UTF8, MB_ERR_INVALID_CHARS, graph::detail::Bytes(path));
    } catch (const std::exception&) {
        return {};
    }
}

bool SaveSound(std::string_view path, const GraphSound& sound) {
    try {
        return graph::detail::Save(CP_ACP, 0, path, sound);
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveSound(std::u8string_view path, const GraphSound& sound) {
    try {
        return graph::detail::Save(CP_UTF8, MB_ERR_INVALID_CHARS, graph::detail::Bytes(path),
                                   sound);
    } catch (const std::exception&) {
        return false;
    }
}
