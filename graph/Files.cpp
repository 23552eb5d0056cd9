// Saving and loading pictures. A save encodes the picture into a new file
// beside the target, which then replaces the target in one rename; a failure
// at any step deletes the new file, so nothing partial is ever left and an
// existing file stays as it was. Only disk files are ever read or written:
// names of devices are refused before anything is opened, and a handle that
// is not a disk file before a byte moves. A load reads the whole file with
// the wide-character calls and decodes it from memory.
#include "Files.h"

#include "ConsoleHook.h"
#include "Failure.h"
#include "PictureDecoder.h"
#include "Pictures.h"
#include "Pixels.h"
#include "Text.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace graph::detail {
namespace {

// Another program's save or load holds the file for a moment: a sharing
// violation, or under Wine a denied access while it renames onto the file.
// Short waits, growing to 24 ms, about 100 ms in all.
template <class Attempt> auto RetryWhileShared(Attempt attempt) {
    constexpr DWORD delays[] = {2, 4, 8, 10, 12, 16, 20, 24};
    auto result = attempt();
    for (const DWORD delay : delays) {
        const DWORD error = GetLastError();
        if (result || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED))
            break;
        Sleep(delay);
        result = attempt();
    }
    return result;
}

// A name that still reaches a named pipe (a server's, or one on another
// machine through \\server\pipe) lets its server act only as far as
// identifying the program, never as the program's user.
constexpr DWORD OpenFlags = FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

struct HandleCloser {
    using pointer = HANDLE;
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

UniqueHandle Opened(HANDLE handle) {
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

bool IsDiskFile(HANDLE file) {
    return GetFileType(file) == FILE_TYPE_DISK;
}

// flags: how the conversion treats bytes that the code page does not allow.
std::optional<std::wstring> WidePath(UINT codePage, DWORD flags, std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        return Fail<std::optional<std::wstring>>("the path holds a NUL character");
    const std::optional<WideText> wide = ToWide(codePage, flags, path);
    if (!wide)
        return Fail<std::optional<std::wstring>>(
            codePage == CP_UTF8 ? "the path is not well-formed UTF-8" : "the path is too long");
    return std::wstring(wide->Chars.get(), static_cast<std::size_t>(wide->Length));
}

struct FileWriter {
    HANDLE File;
    bool Failed;
};

void WriteToFile(void* context, void* data, int size) {
    FileWriter& writer = *static_cast<FileWriter*>(context);
    DWORD written = 0;
    if (writer.Failed || size < 0 ||
        !WriteFile(writer.File, data, static_cast<DWORD>(size), &written, nullptr) ||
        written != static_cast<DWORD>(size))
        writer.Failed = true;
}

// Windows refuses to replace a read-only file and Wine does not: refused on
// both, before anything is written, and again just before the rename.
bool ReadOnly(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool Refused(const std::wstring& path) {
    return OutsideFileNamespaces(path) || InDeviceNamespace(path);
}

// Where the file name starts in a path: after the last separator or drive.
std::size_t NameStart(std::wstring_view path) {
    const std::size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring_view::npos ? 0 : separator + 1;
}

// No file system takes a longer name: saving to one would write the whole
// picture only for the rename to fail.
constexpr std::size_t LongestName = 255;

// A new file of our own beside the target; deleted unless kept.
class SideFile {
  public:
    explicit SideFile(const std::wstring& target) {
        const std::size_t nameStart = NameStart(target);
        const std::wstring_view name = std::wstring_view(target).substr(nameStart);
        // Two saves, in this process or another, start from different names;
        // a clash just moves on to the next one.
        static LONG counter = 0;
        std::uint32_t seed = GetCurrentProcessId() * 2654435761u + GetTickCount() * 40503u +
                             static_cast<std::uint32_t>(InterlockedIncrement(&counter));
        constexpr int attempts = 100;
        for (int i = 0; i < attempts; ++i, seed += 7919u) {
            std::wstring path = target.substr(0, nameStart) + SideName(name, seed);
            if (Refused(path))
                return;
            handle_ = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, OpenFlags,
                                  nullptr);
            if (handle_ != INVALID_HANDLE_VALUE) {
                path_ = std::move(path);
                return;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                return;
        }
    }
    ~SideFile() {
        Close();
        if (!kept_ && !path_.empty())
            DeleteFileW(path_.c_str());
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    HANDLE handle() const { return handle_; }
    // Closes the file; false if the system reports the data not written.
    bool Close() {
        if (handle_ == INVALID_HANDLE_VALUE)
            return true;
        const bool flushed = FlushFileBuffers(handle_) != 0;
        const bool closedCleanly = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return flushed && closedCleanly;
    }
    // Gives the closed file the target's attributes, then moves it onto the
    // target in one step.
    bool ReplaceTarget(const std::wstring& target) {
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (ReadOnly(attributes) ||
            (attributes != INVALID_FILE_ATTRIBUTES &&
             !SetFileAttributesW(path_.c_str(), SideAttributes(attributes))))
            return false;
        kept_ = RetryWhileShared([&] {
            return MoveFileExW(path_.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        });
        return kept_;
    }

  private:
    std::wstring path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool kept_ = false;
};

// Why SavePicture refuses a picture.
std::string_view PictureFault(const GraphPicture& picture) {
    if (!WellFormed(picture))
        return MalformedPicture;
    if (picture.Pixels.empty())
        return "the picture is empty";
    return PictureOverLimits;
}

// Writes a new file beside the target (path as the program gave it) with
// write(handle), then puts it in the target's place.
template <class Write>
bool SaveBeside(std::string_view path, const std::wstring& target, Write write) {
    if (target.size() - NameStart(target) > LongestName)
        return Fail("the file name of " + Quoted(path) + " is longer than 255 characters");
    if (InDeviceNamespace(target))
        return Fail(Quoted(path) + " names a device, not a disk file");
    if (OutsideFileNamespaces(target))
        return Fail(Quoted(path) + " is neither a drive nor a UNC path");
    if (ReadOnly(GetFileAttributesW(target.c_str())))
        return Fail(Quoted(path) + " is read-only");
    SideFile side(target);
    if (side.handle() == INVALID_HANDLE_VALUE)
        return Fail("cannot make a new file beside " + Quoted(path) + ": " +
                    SystemCause(GetLastError()));
    const bool written = write(side.handle());
    if (!side.Close() || !written)
        return Fail("cannot write " + Quoted(path) + ": " + SystemCause(GetLastError()));
    if (!side.ReplaceTarget(target))
        return Fail("cannot replace " + Quoted(path) + ": " + SystemCause(GetLastError()));
    return true;
}

// SaveBeside with write(handle, format), the format the name asks for.
template <class Write>
bool SaveWith(UINT codePage, DWORD flags, std::string_view path, Write write) {
    const std::optional<std::wstring> target = WidePath(codePage, flags, path);
    if (!target)
        return false;
    const std::optional<PictureFormat> format = PictureFormatFor(*target);
    if (!format)
        return Fail(Quoted(path) + " ends in neither .png nor .bmp");
    return SaveBeside(path, *target, [&](HANDLE file) { return write(file, *format); });
}

bool Save(UINT codePage, DWORD flags, std::string_view path, const GraphPicture& picture) {
    if (!WellFormed(picture) || picture.Pixels.empty() ||
        !PictureSizeAllowed(picture.Width, picture.Height))
        return Fail(PictureFault(picture));
    return SaveWith(codePage, flags, path, [&](HANDLE file, PictureFormat format) {
        return WritePictureTo(file, format, picture);
    });
}

// Reads rows of the canvas for the row encoder; fails if the canvas is no
// longer the size the save began with.
struct CanvasRows {
    SIZE Size;
    std::vector<GraphColor> Band;
};

bool ReadCanvasRows(void* context, int top, int count, unsigned char* samples) {
    CanvasRows& rows = *static_cast<CanvasRows*>(context);
    const auto width = static_cast<std::size_t>(rows.Size.cx);
    rows.Band.resize(width * static_cast<std::size_t>(count));
    bool read = false;
    WithCanvas([&](HDC buffer) {
        const SIZE size = BufferSize(buffer);
        read = size.cx == rows.Size.cx && size.cy == rows.Size.cy &&
               ReadBufferBlock(buffer, {0, top, rows.Size.cx, count, 0}, rows.Band.data(), width);
    });
    if (!read)
        return false;
    for (const GraphColor pixel : rows.Band) {
        *samples++ = static_cast<unsigned char>(pixel);
        *samples++ = static_cast<unsigned char>(pixel >> 8);
        *samples++ = static_cast<unsigned char>(pixel >> 16);
    }
    return true;
}

// A canvas within the picture limits is saved as its grab, the files being
// what they always were; a larger one, which SetGraphSize and CoverScreen can
// make, a band of rows at a time.
bool SaveCanvas(UINT codePage, DWORD flags, std::string_view path) {
    CanvasRows rows{};
    WithCanvas([&](HDC buffer) { rows.Size = BufferSize(buffer); });
    if (rows.Size.cx <= 0 || rows.Size.cy <= 0)
        return Fail("there is no canvas to save: the window is gone or was never made");
    if (PictureSizeAllowed(rows.Size.cx, rows.Size.cy))
        return Save(codePage, flags, path, GrabBuffer());
    // About 16 MiB of samples a band.
    constexpr std::int64_t bandBytes = std::int64_t{16} << 20;
    const int bandRows =
        static_cast<int>(std::max<std::int64_t>(1, bandBytes / (std::int64_t{rows.Size.cx} * 3)));
    return SaveWith(codePage, flags, path, [&](HANDLE file, PictureFormat format) {
        FileWriter writer{file, false};
        return IsDiskFile(file) &&
               EncodePictureInRows(format, rows.Size.cx, rows.Size.cy, bandRows, ReadCanvasRows,
                                   &rows, WriteToFile, &writer) &&
               !writer.Failed;
    });
}

// The file at the path, opened to be read; none, the failure recorded, for a
// refused name or a file that does not open.
UniqueHandle OpenToRead(UINT codePage, DWORD flags, std::string_view path) {
    const std::optional<std::wstring> wide = WidePath(codePage, flags, path);
    if (!wide)
        return nullptr;
    if (wide->empty())
        return Fail<UniqueHandle>("the path is empty");
    if (InDeviceNamespace(*wide))
        return Fail<UniqueHandle>(Quoted(path) + " names a device, not a disk file");
    if (OutsideFileNamespaces(*wide))
        return Fail<UniqueHandle>(Quoted(path) + " is neither a drive nor a UNC path");
    // Delete sharing lets another program's save replace the file meanwhile.
    UniqueHandle file = Opened(RetryWhileShared([&] {
        const HANDLE opened =
            CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, OpenFlags, nullptr);
        return opened == INVALID_HANDLE_VALUE ? nullptr : opened;
    }));
    if (!file)
        return Fail<UniqueHandle>("cannot open " + Quoted(path) + ": " +
                                  SystemCause(GetLastError()));
    return file;
}

GraphPicture Load(UINT codePage, DWORD flags, std::string_view path) {
    const UniqueHandle file = OpenToRead(codePage, flags, path);
    if (!file)
        return {};
    return LoadFromHandle(file.get());
}

} // namespace

bool InDeviceNamespace(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return true;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return true;
    full.resize(length);
    return full.starts_with(L"\\\\.\\");
}

bool OutsideFileNamespaces(std::wstring_view path) {
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (path.size() < 4 || !separator(path[0]) || !separator(path[3]))
        return false;
    const bool verbatim = separator(path[1]) && path[2] == L'?';
    const bool objects = path[1] == L'?' && path[2] == L'?';
    if (!verbatim && !objects)
        return false;
    if (objects)
        return true;
    const std::wstring_view rest = path.substr(4);
    const bool drive =
        rest.size() >= 3 &&
        ((rest[0] >= L'A' && rest[0] <= L'Z') || (rest[0] >= L'a' && rest[0] <= L'z')) &&
        rest[1] == L':' && separator(rest[2]);
    const bool unc = rest.size() >= 4 && (rest[0] == L'U' || rest[0] == L'u') &&
                     (rest[1] == L'N' || rest[1] == L'n') && (rest[2] == L'C' || rest[2] == L'c') &&
                     separator(rest[3]);
    return !drive && !unc;
}

std::wstring SideName(std::wstring_view targetName, std::uint32_t seed) {
    constexpr std::size_t mostDigits = 9;
    const std::size_t digits = std::clamp<std::size_t>(targetName.size(), 2, mostDigits + 1) - 1;
    std::wstring name(digits + 1, L'0');
    name[0] = L'~';
    for (std::size_t i = digits; i > 0; --i, seed /= 10)
        name[i] = static_cast<wchar_t>(L'0' + seed % 10);
    return name;
}

DWORD SideAttributes(DWORD targetAttributes) {
    constexpr DWORD settable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;
    const DWORD kept = targetAttributes & settable;
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

GraphPicture LoadFromHandle(HANDLE file) {
    LARGE_INTEGER size{};
    if (!IsDiskFile(file))
        return Fail<GraphPicture>("the file is not a disk file");
    if (!GetFileSizeEx(file, &size))
        return Fail<GraphPicture>("cannot read the file's size: " + SystemCause(GetLastError()));
    if (size.QuadPart <= 0)
        return Fail<GraphPicture>("the file is empty");
    if (static_cast<std::uint64_t>(size.QuadPart) > LoadFileLimit)
        return Fail<GraphPicture>("the file is larger than 256 MiB");
    // The bytes go to memory kept from load to load, up to a few megabytes:
    // fresh memory each time would cost a tenth of a photo's decoding.
    constexpr std::size_t kept = std::size_t{16} << 20;
    static std::vector<unsigned char> bytes;
    const auto length = static_cast<std::size_t>(size.QuadPart);
    if (bytes.size() < length)
        bytes.resize(length);
    DWORD read = 0;
    const bool whole =
        ReadFile(file, bytes.data(), static_cast<DWORD>(length), &read, nullptr) && read == length;
    GraphPicture picture =
        whole ? DecodePicture(bytes.data(), length)
              : Fail<GraphPicture>("cannot read the file: " + SystemCause(GetLastError()));
    if (bytes.size() > kept)
        std::vector<unsigned char>().swap(bytes);
    return picture;
}

bool WritePictureTo(HANDLE file, PictureFormat format, const GraphPicture& picture) {
    if (!IsDiskFile(file) || !WellFormed(picture) || picture.Pixels.empty())
        return false;
    // A BMP is opaque; a PNG keeps transparency as alpha only when it has any,
    // so an opaque picture's file is the 3-channel one.
    const int channels =
        format == PictureFormat::Png && !AllOpaque(picture.Pixels.data(), picture.Pixels.size())
            ? 4
            : 3;
    std::vector<unsigned char> samples;
    samples.reserve(picture.Pixels.size() * static_cast<std::size_t>(channels));
    for (const GraphColor pixel : picture.Pixels) {
        samples.push_back(static_cast<unsigned char>(pixel));
        samples.push_back(static_cast<unsigned char>(pixel >> 8));
        samples.push_back(static_cast<unsigned char>(pixel >> 16));
        if (channels == 4)
            samples.push_back(static_cast<unsigned char>(255 - (pixel >> 24)));
    }
    FileWriter writer{file, false};
    return EncodePicture(format, picture.Width, picture.Height, channels, samples.data(),
                         WriteToFile, &writer) &&
           !writer.Failed;
}

std::optional<PictureFormat> PictureFormatFor(std::wstring_view path) {
    constexpr std::size_t extensionLength = 4;
    if (path.size() < extensionLength)
        return std::nullopt;
    std::wstring extension(path.substr(path.size() - extensionLength));
    for (wchar_t& c : extension) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    if (extension == L".png")
        return PictureFormat::Png;
    if (extension == L".bmp")
        return PictureFormat::Bmp;
    return std::nullopt;
}

std::optional<std::vector<unsigned char>> ReadWholeFile(UINT codePage, DWORD flags,
                                                        std::string_view path) {
    using Bytes = std::optional<std::vector<unsigned char>>;
    const UniqueHandle file = OpenToRead(codePage, flags, path);
    if (!file)
        return std::nullopt;
    LARGE_INTEGER size{};
    if (!IsDiskFile(file.get()))
        return Fail<Bytes>("the file is not a disk file");
    if (!GetFileSizeEx(file.get(), &size))
        return Fail<Bytes>("cannot read the file's size: " + SystemCause(GetLastError()));
    if (static_cast<std::uint64_t>(size.QuadPart) > LoadFileLimit)
        return Fail<Bytes>("the file is larger than 256 MiB");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
        read != bytes.size())
        return Fail<Bytes>("cannot read the file: " + SystemCause(GetLastError()));
    return bytes;
}

bool ReplaceWholeFile(UINT codePage, DWORD flags, std::string_view path,
                      std::span<const unsigned char> bytes) {
    const std::optional<std::wstring> target = WidePath(codePage, flags, path);
    if (!target)
        return false;
    if (target->empty())
        return Fail("the path is empty");
    if (bytes.size() > MAXDWORD)
        return Fail("the file would be larger than 4 GiB");
    return SaveBeside(path, *target, [&](HANDLE file) {
        DWORD written = 0;
        return IsDiskFile(file) &&
               WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    });
}

} // namespace graph::detail

// Running out of memory is one more way for a save or a load to fail.
// ANSI names are read as the platform's own ANSI file functions read them;
// ill-formed UTF-8 would turn into U+FFFD and name some other file.
bool SavePicture(std::string_view path, const GraphPicture& picture) {
    const graph::detail::FailureScope scope("SavePicture");
    try {
        return graph::detail::Save(CP_ACP, 0, path, picture);
    } catch (const std::exception&) {
        return graph::detail::Fail("not enough memory");
    }
}

bool SavePicture(std::u8string_view path, const GraphPicture& picture) {
    const graph::detail::FailureScope scope("SavePicture");
    try {
        return graph::detail::Save(CP_UTF8, MB_ERR_INVALID_CHARS,
                                   {reinterpret_cast<const char*>(path.data()), path.size()},
                                   picture);
    } catch (const std::exception&) {
        return graph::detail::Fail("not enough memory");
    }
}

bool SaveGraph(std::string_view path) {
    const graph::detail::FailureScope scope("SaveGraph");
    graph::detail::SettleConsole();
    try {
        return graph::detail::SaveCanvas(CP_ACP, 0, path);
    } catch (const std::exception&) {
        return graph::detail::Fail("not enough memory");
    }
}

bool SaveGraph(std::u8string_view path) {
    const graph::detail::FailureScope scope("SaveGraph");
    graph::detail::SettleConsole();
    try {
        return graph::detail::SaveCanvas(CP_UTF8, MB_ERR_INVALID_CHARS,
                                         {reinterpret_cast<const char*>(path.data()), path.size()});
    } catch (const std::exception&) {
        return graph::detail::Fail("not enough memory");
    }
}

GraphPicture LoadPicture(std::string_view path) {
    const graph::detail::FailureScope scope("LoadPicture");
    try {
        return graph::detail::Load(CP_ACP, 0, path);
    } catch (const std::exception&) {
        return graph::detail::Fail<GraphPicture>("not enough memory");
    }
}

GraphPicture LoadPicture(std::u8string_view path) {
    const graph::detail::FailureScope scope("LoadPicture");
    try {
        return graph::detail::Load(CP_UTF8, MB_ERR_INVALID_CHARS,
                                   {reinterpret_cast<const char*>(path.data()), path.size()});
    } catch (const std::exception&) {
        return graph::detail::Fail<GraphPicture>("not enough memory");
    }
}
