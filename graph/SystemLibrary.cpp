/*
 * Loads a DLL from the system folder, choosing the way by whether kernel32 exports
 * AddDllDirectory.
 */
#include "SystemLibrary.h"

#include <string>

namespace graph::detail {

HMODULE LoadSystemLibrary(const wchar_t* name) {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel && GetProcAddress(kernel, "AddDllDirectory"))
        return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return LoadSystemLibraryByPath(name);
}

HMODULE LoadSystemLibraryByPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // For a folder that does not fit, the call returns the size needed, not 0, so both must be
    // refused before folder is read.
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder, length) + L'\\' + name;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace graph::detail
