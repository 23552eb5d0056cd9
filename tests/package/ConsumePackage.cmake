# cmake -P script behind the package tests. Fails with a message naming the
# step that went wrong.
#   MODE=installed: installs the library into a prefix of its own, then builds
#     the small outside project against it in each way a user may: CMake with
#     the installed toolchain file with and without -static of its own, and
#     the compiler line with pkg-config, with and without -mwindows. Each
#     program must link without a warning, run alone and carry no version
#     resource but its own.
#   MODE=names: installs the library, then builds against it a program that
#     defines, for its own use, every name the library once kept global.
#   MODE=subdirectory: an outside project that builds Graph with
#     add_subdirectory, with no GoogleTest to be found.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
        ERROR_VARIABLE output TIMEOUT 120)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${step} failed (${status}):\n${output}")
    endif()
    set(run_output "${output}" PARENT_SCOPE)
endfunction()

# A build step whose output must hold no warning, and no message of the
# linker's, such as ".rsrc merge failure: duplicate leaf" for two version
# resources.
function(run_quietly step)
    run("${step}" ${ARGN})
    if(run_output MATCHES "[Ww]arning|ld: ")
        message(FATAL_ERROR "${step} warned:\n${run_output}")
    endif()
endfunction()

# The program's version resources (type 16 in the resource directory that
# objdump prints): none at all, or exactly one, with `description` in it.
# Nothing of winpthread's own version resource may be in the file.
function(expect_version what program description)
    execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE table)
    string(REGEX REPLACE "\n" ";" lines "${table}")
    set(type "")
    set(versions 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "^[0-9a-f]+   Entry: (ID: 0x([0-9a-f]+))?")
            set(type "${CMAKE_MATCH_2}")
        elseif(line MATCHES "^[0-9a-f]+ +Leaf: " AND type STREQUAL "000010")
            math(EXPR versions "${versions} + 1")
        endif()
    endforeach()
    file(STRINGS ${program} texts ENCODING UTF-16LE
        REGEX "POSIX WinThreads|Graph consumer with its own version")
    if(description STREQUAL "")
        if(NOT versions EQUAL 0 OR texts)
            message(FATAL_ERROR "${what}: ${program} should have no version resource, "
                "has ${versions} (${texts})")
        endif()
    elseif(NOT versions EQUAL 1 OR NOT texts STREQUAL description)
        message(FATAL_ERROR "${what}: ${program} should have one version resource saying "
            "'${description}', has ${versions} saying '${texts}'")
    endif()
    message(STATUS "${what}: ${versions} version resource(s) ${texts}")
endfunction()

# The subsystem in the PE header: 2 for a program without a console window of
# its own, 3 for a console program.
function(expect_subsystem what program subsystem)
    execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE table)
    if(NOT table MATCHES "\nSubsystem[ \t]+0*${subsystem}[ \t]")
        string(REGEX MATCH "\nSubsystem[^\n]*" found "${table}")
        message(FATAL_ERROR "${what}: ${program} should have subsystem ${subsystem}:${found}")
    endif()
endfunction()

# The program imports no MinGW runtime DLL (only the system's, winmm for its
# sound among them) and runs to exit code 0 with none on Wine's search path.
function(expect_runs_alone what program)
    if(NOT EXISTS ${program})
        message(FATAL_ERROR "${what}: no ${program}")
    endif()
    execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE table RESULT_VARIABLE status)
    string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${table}")
    if(NOT status EQUAL 0 OR NOT dlls)
        message(FATAL_ERROR "${what}: no import table read from ${program}")
    endif()
    foreach(dll IN LISTS dlls)
        if(NOT dll MATCHES "DLL Name: ((GDI32|KERNEL32|USER32|msvcrt)\\.dll|WINMM\\.(DLL|dll))$")
            message(FATAL_ERROR "${what}: ${program} imports from a DLL it needs beside it: ${dll}")
        endif()
    endforeach()
    # Into a file, not a pipe: Wine processes that the program may start (the
    # desktop, services) live on and would keep a pipe open until they end.
    set(log ${WORK_DIR}/run.log)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WINEPATH ${EMULATOR} ${program}
        RESULT_VARIABLE status OUTPUT_FILE ${log} ERROR_FILE ${log} TIMEOUT 60)
    if(NOT status EQUAL 0)
        file(READ ${log} output)
        message(FATAL_ERROR "${what}: running ${program} failed (${status}):\n${output}")
    endif()
    message(STATUS "${what}: runs")
endfunction()

if(MODE STREQUAL "subdirectory")
    # A GoogleTest that is not there: the library alone must not look for it.
    set(build ${WORK_DIR}/build)
    run("configuring the outside project" ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${build}
        -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
        -DGRAPH_SOURCE_DIR=${GRAPH_SOURCE_DIR} -DGRAPH_GOOGLETEST_SOURCE_DIR=${WORK_DIR}/no-googletest
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
    run("building the outside project" ${CMAKE_COMMAND} --build ${build} --config ${BUILD_TYPE})
    file(GLOB_RECURSE program ${build}/graph_consumer.exe)
    expect_runs_alone("add_subdirectory" "${program}")
    return()
endif()

run("installing" ${CMAKE_COMMAND} --install ${GRAPH_BUILD_DIR} --prefix ${prefix}
    --config ${BUILD_TYPE})

if(MODE STREQUAL "names")
    get_filename_component(toolchain ${TOOLCHAIN_FILE} NAME)
    set(build ${WORK_DIR}/build)
    run("configuring the program" ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${build} -G ${GENERATOR}
        -DCMAKE_TOOLCHAIN_FILE=${prefix}/lib/cmake/Graph/${toolchain} -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
    run_quietly("building the program" ${CMAKE_COMMAND} --build ${build} --config ${BUILD_TYPE})
    file(GLOB_RECURSE program ${build}/graph_former_names.exe)
    expect_runs_alone("program with the former internal names" "${program}")
    return()
endif()

# The public header only: GraphState.h needs <windows.h> and is the library's own.
file(GLOB headers RELATIVE ${prefix}/include ${prefix}/include/*)
if(NOT headers STREQUAL "Graph.h")
    message(FATAL_ERROR "installed headers are '${headers}', expected Graph.h alone")
endif()

# The project's warning set is its own business, and a target the package does
# not ship would make find_package fail.
file(GLOB exports ${prefix}/lib/cmake/Graph/GraphTargets*.cmake)
foreach(export IN LISTS exports)
    file(READ ${export} text)
    foreach(leak graph_warnings graph_test_warnings LINK_ONLY -Werror -Wall -O2 -O3)
        string(FIND "${text}" "${leak}" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "${export} mentions ${leak}")
        endif()
    endforeach()
endforeach()

# The installed toolchain file, and no Graph_DIR: installed beside the package,
# the toolchain finds it.
get_filename_component(toolchain ${TOOLCHAIN_FILE} NAME)
set(installed_toolchain ${prefix}/lib/cmake/Graph/${toolchain})
foreach(static OFF ON)
    set(consumer_build ${WORK_DIR}/build-static-${static})
    run("configuring the consumer (static ${static})" ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR}
        -B ${consumer_build} -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${installed_toolchain}
        -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCONSUMER_STATIC=${static})
    run_quietly("building the consumer (static ${static})" ${CMAKE_COMMAND} --build
        ${consumer_build} --config ${BUILD_TYPE})
    file(GLOB_RECURSE program ${consumer_build}/graph_consumer.exe)
    expect_runs_alone("CMake consumer, -static ${static}" "${program}")
    expect_version("CMake consumer, -static ${static}" "${program}" "")
    file(GLOB_RECURSE program ${consumer_build}/graph_consumer_versioned.exe)
    expect_runs_alone("CMake consumer with a version, -static ${static}" "${program}")
    expect_version("CMake consumer with a version, -static ${static}" "${program}"
        "Graph consumer with its own version")
endforeach()

# graph.pc's own example line names this build's compiler, and no other.
file(READ ${prefix}/lib/pkgconfig/graph.pc pc)
get_filename_component(compiler_name ${COMPILER} NAME)
string(REGEX MATCHALL "[a-z0-9_]+-w64-mingw32-g\\+\\+[a-z-]*" named "${pc}")
list(REMOVE_DUPLICATES named)
if(NOT named STREQUAL compiler_name)
    message(FATAL_ERROR "graph.pc names the compilers '${named}', not ${compiler_name}:\n${pc}")
endif()

# The one-line builds of the README, through a shell as a user types them: a
# console program, and with -mwindows one without a console window.
set(one_line ${WORK_DIR}/one-line)
file(MAKE_DIRECTORY ${one_line})
foreach(form "console;;3" "windows;-mwindows;2")
    list(GET form 0 name)
    list(GET form 1 flag)
    list(GET form 2 subsystem)
    run_quietly("the pkg-config build (${name})" ${CMAKE_COMMAND} -E env
        PKG_CONFIG_PATH=${prefix}/lib/pkgconfig sh -c "cd '${one_line}' && ${COMPILER} \
'${CONSUMER_SOURCE_DIR}/main.cpp' \$(pkg-config --cflags --libs graph) ${flag} -o ${name}.exe")
    expect_runs_alone("pkg-config one-line build (${name})" ${one_line}/${name}.exe)
    expect_version("pkg-config one-line build (${name})" ${one_line}/${name}.exe "")
    expect_subsystem("pkg-config one-line build (${name})" ${one_line}/${name}.exe ${subsystem})
endforeach()
