// DLLs that the library loads at run time, so that programs that never need
// them import nothing more: loaded from the system folder only, never from
// beside the program or from the current folder, where a DLL of the same name
// may lie.
#pragma once

#include <windows.h>

namespace graph::detail {

// The system folder's DLL of that name (e.g. L"ole32.dll"), or null. With
// LoadLibraryExW's LOAD_LIBRARY_SEARCH_SYSTEM32 where kernel32 exports
// AddDllDirectory (Windows 8, and Windows 7 with KB2533623), and by its full
// path elsewhere.
HMODULE LoadSystemLibrary(const wchar_t* name);
// The way without LOAD_LIBRARY_SEARCH_SYSTEM32: the full path in the system
// folder, whose DLL's own imports are then looked for there too.
HMODULE LoadSystemLibraryByPath(const wchar_t* name);

} // namespace graph::detail
