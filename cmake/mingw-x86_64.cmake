# Cross build for 64-bit Windows; executables run under 64-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GRAPH_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Debian's wine launcher starts the 32-bit loader, which runs a PE32+ file as a
# second process and waits for it; the 64-bit loader runs it in its own
# process, so a test's process is the program, as in the 32-bit build.
if(EXISTS /usr/lib/wine/wine64)
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
