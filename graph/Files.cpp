// Saving the picture: the back buffer's pixels, read under the buffer lock,
// are encoded and written to a new file beside the target, which then replaces
// the target in one rename. A failure at any step deletes the new file, so
// nothing partial is ever left and an existing file stays as it was.
#include "Files.h"

#include "BackBuffer.h"

#include "Text.h"

#include <exception>
#include <vector>

namespace graph::detail {
namespace {

struct Picture {
    int Width = 0;
    int Height = 0;
    // Red, green, blue per pixel, rows top down.
    std::vector<unsigned char> Rgb;
};

// The buffer at the canvas's size; empty without a buffer.
std::optional<Picture> ReadBuffer() {
    Picture picture;
    std::vector<std::uint32_t> pixels;
    bool read = false;
    WithBuffer([&](HDC buffer) {
        const HGDIOBJ bitmap = GetCurrentObject(buffer, OBJ_BITMAP);
        const SIZE canvas = HeldCanvasSize();
        const std::int32_t width = canvas.cx;
        const std::int32_t height = canvas.cy;
        if (width <= 0 || height <= 0)
            return;
        BITMAPINFO info = DibInfo(width, -height);
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // The bitmap stays selected: Windows and Wine read a memory device
        // context's own bitmap, and taking it out would need a stand-in bitmap.
        read = GetDIBits(buffer, static_cast<HBITMAP>(bitmap), 0, static_cast<UINT>(height),
                         pixels.data(), &info, DIB_RGB_COLORS) == height;
        picture.Width = width;
        picture.Height = height;
    });
    if (!read)
        return std::nullopt;
    picture.Rgb.reserve(pixels.size() * 3);
    for (const std::uint32_t pixel : pixels) {
        picture.Rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        picture.Rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        picture.Rgb.push_back(static_cast<unsigned char>(pixel));
    }
    return picture;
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

// A new file of our own beside the target; deleted unless kept.
class SideFile {
  public:
    explicit SideFile(const std::wstring& target) {
        // The process id and a per-process count keep two saves from meeting.
        static LONG counter = 0;
        path_ = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(InterlockedIncrement(&counter)) + L".saving";
        handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~SideFile() {
        Close();
        if (!kept_ && created())
            DeleteFileW(path_.c_str());
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    bool created() const { return handle_ != INVALID_HANDLE_VALUE || closed_; }
    HANDLE handle() const { return handle_; }
    // Closes the file; false if the system reports the data not written.
    bool Close() {
        if (handle_ == INVALID_HANDLE_VALUE)
            return true;
        const bool flushed = FlushFileBuffers(handle_) != 0;
        const bool closedCleanly = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        closed_ = true;
        return flushed && closedCleanly;
    }
    // Moves the closed file onto target in one step.
    bool ReplaceTarget(const std::wstring& target) {
        kept_ = MoveFileExW(path_.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        return kept_;
    }

  private:
    std::wstring path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool closed_ = false;
    bool kept_ = false;
};

// flags: how the conversion treats bytes that the code page does not allow.
bool Save(UINT codePage, DWORD flags, std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        return false;
    const std::optional<WideText> wide = ToWide(codePage, flags, path);
    if (!wide)
        return false;
    const std::wstring target(wide->Chars.get(), static_cast<std::size_t>(wide->Length));
    const std::optional<PictureFormat> format = PictureFormatFor(target);
    if (!format)
        return false;
    const std::optional<Picture> picture = ReadBuffer();
    if (!picture)
        return false;
    SideFile side(target);
    if (side.handle() == INVALID_HANDLE_VALUE)
        return false;
    FileWriter writer{side.handle(), false};
    const bool encoded = EncodePicture(*format, picture->Width, picture->Height,
                                       picture->Rgb.data(), WriteToFile, &writer);
    if (!side.Close() || !encoded || writer.Failed)
        return false;
    return side.ReplaceTarget(target);
}

} // namespace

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

} // namespace graph::detail

using namespace graph::detail;

// Running out of memory for the picture is one more way for a save to fail.
bool SaveGraph(std::string_view path) {
    try {
        // Read as the platform's own ANSI file functions read a name.
        return Save(CP_ACP, 0, path);
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveGraph(std::u8string_view path) {
    try {
        // Ill-formed bytes would turn into U+FFFD and name some other file.
        return Save(CP_UTF8, MB_ERR_INVALID_CHARS,
                    {reinterpret_cast<const char*>(path.data()), path.size()});
    } catch (const std::exception&) {
        return false;
    }
}
