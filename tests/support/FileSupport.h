// Files for the tests that save and load: a fresh folder of the test's own,
// and whole files read and written with the platform's calls.
#pragma once

#include "GraphState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace graphtest::files {

// Copies each byte into one wide character without decoding it, so the result is right only for
// ASCII text.
inline std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The names in a directory, sorted.
inline std::vector<std::wstring> NamesIn(const std::wstring& directory) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    // A directory that can't be searched gives the same empty list as one with nothing in it.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The search returns names in whatever order the file system keeps; sorting lets a test
    // compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A new, empty directory for one test, removed with what is left in it.
class Folder {
  public:
    explicit Folder(const char* prefix = "graph-save-") {
        // The counter keeps two folders apart when one process makes them within the same tick.
        // The temp path already ends in a backslash, so the prefix follows it directly.
        static int made = 0;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + prefix + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount()) + "-" + std::to_string(++made);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~Folder() {
        // Names() has finished its search before the first deletion, so removing entries can't
        // disturb the listing.
        for (const std::wstring& name : Names()) {
            const std::wstring file = Widen(path_) + L"\\" + name;
            // DeleteFileW refuses a read-only file, so the attributes are reset first. It also
            // fails on a directory, which then goes to RemoveDirectoryW; that call takes only an
            // empty one.
            SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileW(file.c_str()))
                RemoveDirectoryW(file.c_str());
        }
        RemoveDirectoryA(path_.c_str());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }
    std::u8string Utf8(const std::u8string& name) const {
        return std::u8string(path_.begin(), path_.end()) + u8"\\" + name;
    }
    std::vector<std::wstring> Names() const { return NamesIn(Widen(path_)); }

  private:
    std::string path_;
};

// Gives nullopt when the file can't be opened or fewer bytes arrive than its size promised; an
// empty file gives an empty string instead. Sharing only reads makes the open fail while another
// handle has write access.
inline std::optional<std::string> ReadFile(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    // The leading :: picks the platform's call, which the functions of the same name here would
    // otherwise hide.
    const bool whole =
        ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
        read == bytes.size();
    CloseHandle(file);
    return whole ? std::optional(bytes) : std::nullopt;
}

inline std::optional<std::string> ReadFile(const std::string& path) {
    return ReadFile(Widen(path));
}

// Replaces an existing file. ASSERT_ macros need a void function and leave only this one, so a
// caller continues after a failure unless it checks for it.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the check below, which returns early on a short write.
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

} // namespace graphtest::files
