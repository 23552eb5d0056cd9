// WAV files on disk: read whole and decoded from memory, and written by the
// pictures' rules, through a side file renamed over the target.
#include "Failure.h"
#include "Files.h"
#include "SoundDecoder.h"

#include <exception>

namespace graph::detail {
namespace {

GraphSound Load(UINT codePage, DWORD flags, std::string_view path) {
    const std::optional<std::vector<unsigned char>> bytes = ReadWholeFile(codePage, flags, path);
    if (!bytes)
        return {};
    GraphSound sound = DecodeSound(bytes->data(), bytes->size());
    // A sound with no samples but a nonzero rate still passes as an empty sound; only no samples
    // together with rate 0 counts as a failed decode.
    if (sound.Samples.empty() && sound.SampleRate == 0)
        return Fail<GraphSound>(Quoted(path) + " is not a WAV file of a kind LoadSound reads, or "
                                               "it is truncated or its sizes disagree");
    return sound;
}

bool Save(UINT codePage, DWORD flags, std::string_view path, const GraphSound& sound) {
    // EncodeSound answers empty for a malformed, an empty and an overlong sound alike. The first
    // two are ruled out here, each with its own message, so that an empty answer below can only
    // mean too long.
    if (!WellFormed(sound))
        return Fail(MalformedSound);
    if (sound.Samples.empty())
        return Fail(EmptySound);
    const std::optional<std::vector<unsigned char>> bytes = EncodeSound(sound);
    if (!bytes)
        return Fail("the sound is too long for a WAV file");
    // The whole file is encoded before the disk is touched, so a sound refused above leaves an
    // existing target as it was.
    return ReplaceWholeFile(codePage, flags, path, *bytes);
}

// A view of the same bytes, not a copy: valid only as long as the caller's path.
std::string_view Bytes(std::u8string_view path) {
    return {reinterpret_cast<const char*>(path.data()), path.size()};
}

} // namespace
} // namespace graph::detail

GraphSound LoadSound(std::string_view path) {
    // Declared outside the try, so that the scope is still open when the handler calls Fail.
    const graph::detail::FailureScope scope("LoadSound");
    try {
        return graph::detail::Load(CP_ACP, 0, path);
    } catch (const std::exception&) {
        return graph::detail::Fail<GraphSound>("not enough memory");
    }
}

GraphSound LoadSound(std::u8string_view path) {
    const graph::detail::FailureScope scope("LoadSound");
    try {
        // With this flag malformed UTF-8 fails to convert; without it, replacement characters
        // could name a different file.
        return graph::detail::Load(CP_UTF8, MB_ERR_INVALID_CHARS, graph::detail::Bytes(path));
    } catch (const std::exception&) {
        return graph::detail::Fail<GraphSound>("not enough memory");
    }
}

bool SaveSound(std::string_view path, const GraphSound& sound) {
    const graph::detail::FailureScope scope("SaveSound");
    try {
        return graph::detail::Save(CP_ACP, 0, path, sound);
    } catch (const std::exception&) {
        return graph::detail::Fail("not enough memory");
    }
}

bool SaveSound(std::u8string_view path, const GraphSound& sound) {
    const graph::detail::FailureScope scope("SaveSound");
    try {
        return graph::detail::Save(CP_UTF8, MB_ERR_INVALID_CHARS, graph::detail::Bytes(path),
                                   sound);
    } catch (const std::exception&) {
        return graph::detail::Fail("not enough memory");
    }
}
