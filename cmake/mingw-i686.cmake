# Cross build for 32-bit Windows; executables run under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(GRAPH_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
