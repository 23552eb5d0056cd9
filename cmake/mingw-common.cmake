# Shared part of the MinGW-w64 toolchain files: Debian's posix-thread compilers
# (GoogleTest's std::mutex needs them) for GRAPH_TRIPLET, searching for
# libraries, headers and packages only below its sysroot.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${GRAPH_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRAPH_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GRAPH_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${GRAPH_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Installed with Graph's package, the toolchain also searches below the prefix
# Graph was installed to, so find_package(Graph) needs no Graph_DIR there.
include(${CMAKE_CURRENT_LIST_DIR}/GraphInstallPrefix.cmake OPTIONAL)
if(GRAPH_INSTALL_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${GRAPH_INSTALL_PREFIX})
endif()
