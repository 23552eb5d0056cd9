// What saving and loading may touch: only disk files, never a named pipe,
// through a side file whose name is no longer than the target's, keeping the
// target's attributes, never replacing a read-only file, and waiting out
// another program's hold on the file.
#include "FileSupport.h"
#include "TestSupport.h"

#include "Files.h"

#include <cwctype>
#include <string>
#include <vector>

namespace {

using namespace graph::detail;
using namespace graphtest::files;
using graphtest::FreshBuffer;

// A device name counts in any letter case and with an extension, but only as the last part of the
// path: C:\x\COM1.png is a device while C:\x\nul\a.png is a file in a folder. CONTROL.png guards
// against matching by prefix, and ~123 has the form of a side file's name, which must pass as an
// ordinary file.
TEST(InDeviceNamespace, DeviceNamesAreTheDevicesEverywhere) {
    const struct {
        const wchar_t* path;
        bool device;
    } cases[] = {
        {L"CON", true},
        {L"CON.png", true},
        {L"nul.bmp", true},
        {L"COM1.png", true},
        {L"C:\\x\\COM1.png", true},
        {L"lpt1", true},
        {L"aux.txt", true},
        {L"\\\\.\\NUL", true},
        {L"\\\\.\\pipe\\a.png", true},
        {L"a.png", false},
        {L"CONTROL.png", false},
        {L"~123", false},
        {L"C:\\x\\nul\\a.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(InDeviceNamespace(c.path), c.device);
    }
}

// Each operation refuses a device before opening it: nothing is created
// beside it in the current directory either.
TEST(FileSafety, DeviceNamesAreRefusedByEveryOperation) {
    FreshBuffer();
    Folder folder("graph-devices-");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    // The names in the loop are mostly relative, so a save that took one for an ordinary file
    // would leave it, or its side file, in this empty folder, where the last check finds it.
    ASSERT_TRUE(SetCurrentDirectoryA((folder / "").c_str()));
    const GraphPicture picture = GrabPicture(0, 0, 8, 8);
    for (const char* name : {"CON.png", "NUL.png", "COM1.png", "nul.bmp", "\\\\.\\NUL.png"}) {
        SCOPED_TRACE(name);
        // The names are plain ASCII, so the same bytes are valid UTF-8 and the u8string picks the
        // other overload of each operation.
        const std::u8string utf8(name, name + std::char_traits<char>::length(name));
        EXPECT_FALSE(SaveGraph(name));
        EXPECT_FALSE(SaveGraph(utf8));
        EXPECT_FALSE(SavePicture(name, picture));
        EXPECT_FALSE(SavePicture(utf8, picture));
        EXPECT_TRUE(LoadPicture(name).Pixels.empty());
        EXPECT_TRUE(LoadPicture(utf8).Pixels.empty());
    }
    // Windows does not remove a directory that is a process's current one, so the test steps out
    // before folder leaves scope.
    SetCurrentDirectoryA(previous);
    EXPECT_TRUE(folder.Names().empty());
}

TEST(OutsideFileNamespaces, OnlyDriveAndUncVerbatimPaths) {
    const struct {
        const wchar_t* path;
        bool refused;
    } cases[] = {
        {L"\\\\?\\pipe\\a.png", true},
        {L"\\??\\pipe\\a.png", true},
        {L"\\??\\C:\\a.png", true},
        {L"//?/pipe/a.png", true},
        {L"\\\\?\\GLOBALROOT\\Device\\NamedPipe\\a.png", true},
        {L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\a.png", true},
        {L"\\\\?\\C:a.png", true},
        {L"\\\\?\\UNCX\\a.png", true},
        {L"\\\\?\\C:\\x\\a.png", false},
        {L"\\\\?\\c:\\a.png", false},
        {L"\\\\?\\UNC\\server\\share\\a.png", false},
        {L"\\\\?\\unc\\server\\share\\a.png", false},
        {L"C:\\x\\a.png", false},
        {L"\\\\server\\share\\a.png", false},
        {L"a.png", false},
        {L"?\\a.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(OutsideFileNamespaces(c.path), c.refused);
    }
}

// A named pipe of the test's own, waiting for a client: neither name that
// reaches it past the device check connects, from any operation.
TEST(FileSafety, PipeNamesAreRefusedBeforeAnythingIsOpened) {
    FreshBuffer();
    // The process id keeps test runs going on at the same time from meeting on one pipe name.
    const std::string name = "graph-pipe-" + std::to_string(GetCurrentProcessId()) + ".png";
    const HANDLE server = CreateNamedPipeA(("\\\\.\\pipe\\" + name).c_str(),
                                           PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                           PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    OVERLAPPED connection{};
    connection.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // On an overlapped pipe the call returns at once: false with ERROR_IO_PENDING means no client
    // is there yet, and the event is set when one connects. The connection structure must stay
    // alive until then.
    ASSERT_FALSE(ConnectNamedPipe(server, &connection));
    ASSERT_EQ(GetLastError(), DWORD{ERROR_IO_PENDING});
    const GraphPicture picture = GrabPicture(0, 0, 4, 4);
    for (const std::string prefix : {"\\\\?\\pipe\\", "\\??\\pipe\\"}) {
        const std::string path = prefix + name;
        SCOPED_TRACE(path);
        const std::u8string utf8(path.begin(), path.end());
        EXPECT_TRUE(LoadPicture(path).Pixels.empty());
        EXPECT_TRUE(LoadPicture(utf8).Pixels.empty());
        EXPECT_FALSE(SavePicture(path, picture));
        EXPECT_FALSE(SaveGraph(utf8));
        // A wait of 0 only polls. The event is manual-reset and stays set once a client has come,
        // so one look after the four calls covers them all.
        EXPECT_EQ(WaitForSingleObject(connection.hEvent, 0), DWORD{WAIT_TIMEOUT})
            << "a client connected";
    }
    // The fixture sees a client that does connect.
    const HANDLE client = CreateFileA(("\\\\.\\pipe\\" + name).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(client, INVALID_HANDLE_VALUE);
    // Without this step an event that could never be set would let the polls above pass for
    // nothing.
    EXPECT_EQ(WaitForSingleObject(connection.hEvent, 1000), DWORD{WAIT_OBJECT_0});
    CloseHandle(client);
    CloseHandle(connection.hEvent);
    CloseHandle(server);
}

TEST(FileSafety, VerbatimDrivePathsStillLoadAndSave) {
    FreshBuffer();
    Folder folder;
    const GraphPicture picture = GrabPicture(0, 0, 4, 4);
    const std::string path = "\\\\?\\" + (folder / "verbatim.png");
    ASSERT_TRUE(SavePicture(path, picture));
    // PNG is lossless, so the pixels can be compared exactly.
    EXPECT_EQ(LoadPicture(path).Pixels, picture.Pixels);
}

// Windows refuses to replace a read-only file and Wine does not; the library
// refuses on both, before a side file is made.
TEST(FileSafety, AReadOnlyTargetIsRefusedAndLeftAsItWas) {
    FreshBuffer();
    Folder folder;
    const GraphPicture picture = GrabPicture(0, 0, 4, 4);
    for (const char* name : {"graph.png", "graph.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        WriteFile(path, "a read-only picture");
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        const std::u8string utf8(path.begin(), path.end());
        EXPECT_FALSE(SaveGraph(path));
        EXPECT_FALSE(SaveGraph(utf8));
        EXPECT_FALSE(SavePicture(path, picture));
        EXPECT_FALSE(SavePicture(utf8, picture));
        EXPECT_EQ(ReadFile(path), "a read-only picture");
        // The mask leaves out other bits, such as archive, which the file system may set by
        // itself.
        EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY,
                  DWORD{FILE_ATTRIBUTE_READONLY});
    }
    // The exact list also shows that no side file was left behind by any of the eight refused
    // saves.
    EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"graph.bmp", L"graph.png"}));
}

// A pipe stands for any handle that is not a disk file: neither a byte is
// written into it nor one read out of it.
TEST(FileSafety, HandlesThatAreNotDiskFilesAreNeverUsed) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // The 64 KB buffer lets this one thread write a whole small PNG before anything reads it; a
    // write beyond the buffer would block for ever.
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16));
    GraphPicture picture;
    picture.Width = 2;
    picture.Height = 1;
    picture.Pixels = {0x0000FF, 0x00FF00};
    EXPECT_FALSE(WritePictureTo(writeEnd, PictureFormat::Png, picture));
    // Starts at 1 so that a count never filled in cannot pass for an empty pipe.
    DWORD waiting = 1;
    ASSERT_TRUE(PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 0u);

    Folder folder;
    ASSERT_TRUE(SavePicture(folder / "two.png", picture));
    const std::optional<std::string> png = ReadFile(folder / "two.png");
    ASSERT_TRUE(png);
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(writeEnd, png->data(), static_cast<DWORD>(png->size()), &written, nullptr));
    // The pipe holds a complete, valid PNG, so an empty result can only come from the kind of
    // handle, not from bad content.
    EXPECT_TRUE(LoadFromHandle(readEnd).Pixels.empty());
    // Peeking takes nothing out, so a count equal to the file's size shows that not even a header
    // was read.
    ASSERT_TRUE(PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, png->size());
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
}

// True for a tilde followed by one or more decimal digits; a lone tilde is too short.
bool SideNameShape(const std::wstring& name) {
    if (name.size() < 2 || name[0] != L'~')
        return false;
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (!std::iswdigit(name[i]))
            return false;
    }
    return true;
}

// Without long-path support a path of 260 characters is refused, so the side
// file beside a legal target must be legal too.
TEST(SideName, NeverLongerThanTheTargetsName) {
    // A length of 4 is the bare .png, which leaves room for a tilde and three digits. The largest
    // seed has ten digits and needs 11 characters with the tilde, so 10 and 11 lie on either side
    // of the point where it fits in full.
    for (const std::size_t length : {4u, 5u, 9u, 10u, 11u, 40u, 255u}) {
        const std::wstring target = std::wstring(length - 4, L'x') + L".png";
        std::vector<std::wstring> names;
        for (const std::uint32_t seed : {0u, 1u, 7919u, 123456789u, 4294967295u}) {
            const std::wstring name = SideName(target, seed);
            SCOPED_TRACE(testing::PrintToString(name));
            EXPECT_TRUE(SideNameShape(name));
            EXPECT_LE(name.size(), target.size());
            names.push_back(name);
        }
        // std::unique finds only neighbouring duplicates, hence the sort; it returns the end when
        // all five names differ, which must hold even for the shortest target.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "seeds meet";
    }
}

// FILE_ATTRIBUTE_NORMAL is valid only alone, so it stands in when nothing else remains: read-only
// by itself becomes normal, hidden with read-only becomes hidden. The compressed bit is dropped
// too, as Windows does not let it be set as a plain attribute.
TEST(SideAttributes, AllButReadOnly) {
    const struct {
        DWORD target;
        DWORD side;
    } cases[] = {
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_NORMAL},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN},
        {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM,
         FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_COMPRESSED, FILE_ATTRIBUTE_HIDDEN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SideAttributes(c.target), c.side) << c.target;
}

TEST(FileSafety, AReplacedFileKeepsItsAttributes) {
    FreshBuffer();
    Folder folder;
    const GraphPicture picture = GrabPicture(0, 0, 4, 4);
    for (const char* name : {"graph.png", "picture.bmp"}) {
        SCOPED_TRACE(name);
        WriteFile(folder / name, "an older picture");
        ASSERT_TRUE(SetFileAttributesA((folder / name).c_str(),
                                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
        // The first letter picks the operation: graph.png goes through SaveGraph, picture.bmp
        // through SavePicture, so both operations and both formats are covered.
        ASSERT_TRUE(name[0] == 'g' ? SaveGraph(folder / name)
                                   : SavePicture(folder / name, picture));
        const DWORD attributes = GetFileAttributesA((folder / name).c_str());
        // Only hidden is checked, since Windows sets the archive bit on new files anyway and it
        // would prove nothing.
        EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN});
        EXPECT_NE(ReadFile(folder / name), "an older picture");
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"graph.png", L"picture.bmp"}));
}

// Two programs save the same file 100 times each while a third loads it now
// and then. Another program's hold on the file is waited out, so at most one
// of the 200 saves and one of the 100 loads may fail.
TEST(FileSafety, ConcurrentSavesAndLoadsFromOtherPrograms) {
    Folder folder;
    const std::string target = folder / "shared.png";
    const std::string scenario = graphtest::BesideExecutable("files_concurrent_scenario.exe");
    struct Run {
        const char* mode;
        PROCESS_INFORMATION process{};
        std::string output;
    } runs[] = {{"save", {}, {}}, {"save", {}, {}}, {"load", {}, {}}};
    // The loader starts with a file there to load.
    {
        FreshBuffer();
        ASSERT_TRUE(SaveGraph(target));
    }
    for (Run& run : runs) {
        // The index in the name keeps the two savers apart: save0.txt, save1.txt and load2.txt.
        run.output = folder / (std::string(run.mode) + std::to_string(&run - runs) + ".txt");
        // With no application name given, CreateProcessA takes the first token as the program, so
        // the quotes are needed for paths with spaces.
        std::string command =
            "\"" + scenario + "\" " + run.mode + " \"" + target + "\" 100 \"" + run.output + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &run.process));
    }
    int saveFailures = 0;
    int loadFailures = 0;
    // Waiting starts only after all three processes are running; waiting inside the first loop
    // would run them one after another and nothing would compete for the file.
    for (Run& run : runs) {
        ASSERT_EQ(WaitForSingleObject(run.process.hProcess, 100000), WAIT_OBJECT_0);
        // Starts as a failure, so an exit code that cannot be fetched is not taken for success.
        DWORD code = 1;
        GetExitCodeProcess(run.process.hProcess, &code);
        CloseHandle(run.process.hProcess);
        CloseHandle(run.process.hThread);
        EXPECT_EQ(code, 0u) << run.mode;
        const std::optional<std::string> failures = ReadFile(run.output);
        ASSERT_TRUE(failures) << run.mode;
        (run.mode[0] == 's' ? saveFailures : loadFailures) += std::stoi(*failures);
    }
    EXPECT_LE(saveFailures, 1) << "of 200 saves";
    EXPECT_LE(loadFailures, 1) << "of 100 loads";
    // With every process ended, the file must still be a whole picture, whichever save came last.
    EXPECT_FALSE(LoadPicture(target).Pixels.empty());
}

} // namespace
