# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads, which
# GoogleTest's std::mutex needs). Executables run under 64-bit Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GRAPH_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GRAPH_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRAPH_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GRAPH_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${GRAPH_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian's wine launcher starts the 32-bit loader, which runs a PE32+ file as a
# second process and waits for it; the 64-bit loader runs it in its own
# process, so a test's process is the program, as in the 32-bit build.
if(EXISTS /usr/lib/wine/wine64)
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
