// SaveGraph's files: which names it takes, what it leaves behind when it
// refuses or fails, and what it replaces. What the files decode to is
// checked by decode.sh with ImageMagick.
#include "FileSupport.h"
#include "TestSupport.h"
#include "Files.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using graphtest::FreshBuffer;
using namespace graphtest::files;

// The eight bytes hold no zero, so building the string from a plain literal keeps all of them. The
// escape \x89 ends before P, which is no hex digit.
const std::string PngSignature = "\x89PNG\r\n\x1A\n";

// A file that could not be read arrives as an empty optional and counts as no PNG. Only the
// signature is compared, so a damaged picture behind a good signature still passes.
bool IsPng(const std::optional<std::string>& bytes) {
    return bytes && bytes->starts_with(PngSignature);
}

// The size must exceed 54 bytes, so a file of exactly 54 fails even when it begins with BM.
bool IsBmp(const std::optional<std::string>& bytes) {
    return bytes && bytes->size() > 54 && bytes->starts_with("BM");
}

TEST(SaveGraph, FormatFollowsTheExtensionInAnyCase) {
    FreshBuffer();
    DrawCircle(100, 100, 50);
    Folder folder;
    const struct {
        const char* name;
        bool png;
    } cases[] = {
        {"a.png", true},  {"b.PNG", true},  {"c.pNg", true},
        {"d.bmp", false}, {"e.BMP", false}, {"f.bMp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed save ends the test here, so the format check below is made on a file that
        // SaveGraph reported as written.
        ASSERT_TRUE(SaveGraph(folder / c.name));
        const std::optional<std::string> bytes = ReadFile(folder / c.name);
        // The two checks exclude each other, since the files start with different bytes: a PNG
        // written under a .bmp name fails.
        EXPECT_TRUE(c.png ? IsPng(bytes) : IsBmp(bytes));
    }
    // Nothing else, such as a file written beside, is left in the directory.
    EXPECT_EQ(folder.Names().size(), std::size(cases));
}

// Only the end of the path decides: "x.png.txt" ends in ".txt", "x.png " ends in "png " with a
// space, and "xpng" has no dot, so none of them has a format. The bare ".png" is exactly four
// characters long and is accepted.
TEST(PictureFormatFor, PngOrBmpByTheLastFourCharacters) {
    const struct {
        std::wstring_view path;
        std::optional<PictureFormat> format;
    } cases[] = {
        {L"x.png", PictureFormat::Png},
        {L"C:\\a.b\\x.PnG", PictureFormat::Png},
        {L".png", PictureFormat::Png},
        {L"x.bmp", PictureFormat::Bmp},
        {L"X.BMP", PictureFormat::Bmp},
        {L"", std::nullopt},
        {L"png", std::nullopt},
        {L"x.jpg", std::nullopt},
        {L"x.png.txt", std::nullopt},
        {L"x.png ", std::nullopt},
        {L"xpng", std::nullopt},
        {L"x.bmp\\", std::nullopt},
        // A full-width letter is not folded into a Latin one.
        {L"x.\uFF30ng", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(PictureFormatFor(c.path), c.format);
    }
}

TEST(SaveGraph, RefusedNamesGiveFalseAndCreateNothing) {
    FreshBuffer();
    Folder folder;
    // The directory's own name ends in .png, so a refusal of it cannot come from the extension and
    // must come from its being a directory.
    CreateDirectoryA((folder / "folder.png").c_str(), nullptr);
    const struct {
        const char* name;
        // A std::string and not a char pointer, because the NulInside case has a zero in its
        // middle: "a.png", the zero and "b.png" make the 11 characters given there. Cut at the
        // zero, the name would be a legal a.png.
        std::string path;
    } cases[] = {
        {"Empty", ""},
        {"UnknownExtension", folder / "picture.jpg"},
        {"NoExtension", folder / "picture"},
        {"MissingDirectory", folder / "missing\\picture.png"},
        {"DirectoryAsThePath", folder / "folder.png"},
        {"DirectoryWithSeparator", folder / "folder.png\\"},
        {"NulInside", folder / std::string("a.png\0b.png", 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SaveGraph(c.path));
        // The iterator range copies the bytes with any zero among them, so both overloads of
        // SaveGraph are given the same name.
        EXPECT_FALSE(SaveGraph(std::u8string(c.path.begin(), c.path.end())));
        // Checked after each case, so a stray file is reported under the name that caused it. The
        // directory made above is the one entry allowed.
        ASSERT_EQ(folder.Names(), std::vector<std::wstring>{L"folder.png"});
        EXPECT_EQ(GetFileAttributesA((folder / "folder.png").c_str()), FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_TRUE(NamesIn(Widen(folder / "folder.png")).empty());
    }
}

TEST(SaveGraph, ReplacesAnExistingFile) {
    FreshBuffer();
    Folder folder;
    // The old text does not start with the PNG signature, so IsPng passes below only if the
    // contents were really replaced.
    WriteFile(folder / "picture.png", "an older picture");
    ASSERT_TRUE(SaveGraph(folder / "picture.png"));
    EXPECT_TRUE(IsPng(ReadFile(folder / "picture.png")));
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"picture.png"});
}

// A file held open without delete sharing cannot be replaced: the save fails
// at its last step, and the file and its directory stay as they were.
TEST(SaveGraph, FailedSaveLeavesTheExistingFileAsItWas) {
    FreshBuffer();
    Folder folder;
    const std::string before = "an older picture, byte for byte";
    WriteFile(folder / "picture.bmp", before);
    {
        // Reading and writing stay shared, so what this handle forbids the others is deleting or
        // renaming the file.
        const HANDLE held =
            CreateFileA((folder / "picture.bmp").c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(SaveGraph(folder / "picture.bmp"));
        CloseHandle(held);
    }
    // Read only after the handle is closed. Equal bytes show that the target was never opened for
    // writing over it, and the single name below shows that nothing half-made was left beside it.
    EXPECT_EQ(ReadFile(folder / "picture.bmp"), before);
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"picture.bmp"});
}

// Every save, failed or not, closes the files it opened: each one can then be
// opened with no sharing at all.
TEST(SaveGraph, RepeatedSavesLeaveNoFileOpen) {
    FreshBuffer();
    Folder folder;
    for (int i = 0; i < 20; ++i) {
        // Even rounds write the BMP and odd ones the PNG, ten of each, so from the third round on
        // each save replaces a file that an earlier one made.
        EXPECT_TRUE(SaveGraph(folder / (i % 2 ? "picture.png" : "picture.bmp")));
        EXPECT_FALSE(SaveGraph(folder / "missing\\picture.png"));
    }
    const std::vector<std::wstring> names = folder.Names();
    EXPECT_EQ(names, (std::vector<std::wstring>{L"picture.bmp", L"picture.png"}));
    for (const std::wstring& name : names) {
        // A share mode of 0 makes the open fail while another handle still reads or writes the
        // file, so a handle leaked by one of the saves shows here.
        const HANDLE alone = CreateFileW((Widen(folder / "") + name).c_str(), GENERIC_READ, 0,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(alone, INVALID_HANDLE_VALUE) << "still open: " << testing::PrintToString(name);
        if (alone != INVALID_HANDLE_VALUE)
            CloseHandle(alone);
    }
}

TEST(SaveGraph, Utf8NameWithNonAsciiLetters) {
    FreshBuffer();
    Folder folder;
    ASSERT_TRUE(SaveGraph(folder.Utf8(u8"Grüße 日本 😀.png")));
    // Spelled by code points, so the expected name does not pass through the UTF-8 conversion
    // under test. The last letter lies above U+FFFF and takes two UTF-16 units.
    const std::wstring name = L"Gr\u00FC\u00DFe \u65E5\u672C \U0001F600.png";
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{name});
    EXPECT_TRUE(IsPng(ReadFile(Widen(folder / "") + name)));
}

TEST(SaveGraph, IllFormedUtf8NameIsRefused) {
    FreshBuffer();
    Folder folder;
    // The byte FF occurs nowhere in UTF-8. In the next name E6 opens a sequence of three bytes,
    // but a dot follows the second.
    EXPECT_FALSE(SaveGraph(folder.Utf8(u8"bad\xFF.png")));
    EXPECT_FALSE(SaveGraph(folder.Utf8(u8"cut\xE6\x97.bmp")));
    EXPECT_TRUE(folder.Names().empty());
}

TEST(SaveGraph, NoBufferGivesFalseAndLeavesTheFile) {
    FreshBuffer();
    Folder folder;
    WriteFile(folder / "picture.png", "kept");
    // Holds the real buffer while GraphState has none. The second swap must put it back, or the
    // tests that run later in this process would find no buffer.
    HDC buffer = nullptr;
    {
        BufferGuard guard;
        std::swap(buffer, GraphState.BufferDC);
    }
    // Both results are only stored here and checked after the buffer is back, so no check can end
    // the test while it is missing. The guard is released before the calls.
    const bool saved = SaveGraph(folder / "picture.png");
    const bool savedNew = SaveGraph(folder / "new.bmp");
    {
        BufferGuard guard;
        std::swap(buffer, GraphState.BufferDC);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(savedNew);
    EXPECT_EQ(ReadFile(folder / "picture.png"), std::string("kept"));
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"picture.png"});
}

} // namespace
