# cmake -P script behind the package_consumer test. Fails with a message naming
# the step that went wrong.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

function(run step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
        ERROR_VARIABLE output TIMEOUT 120)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${step} failed (${status}):\n${output}")
    endif()
endfunction()

run("installing" ${CMAKE_COMMAND} --install ${GRAPH_BUILD_DIR} --prefix ${prefix}
    --config ${BUILD_TYPE})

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

# A cross toolchain searches packages only below its sysroot, so the package in
# a private prefix is named by its directory.
run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${consumer_build}
    -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DGraph_DIR=${prefix}/lib/cmake/Graph)
run("building the consumer" ${CMAKE_COMMAND} --build ${consumer_build} --config ${BUILD_TYPE})

file(GLOB_RECURSE program ${consumer_build}/graph_consumer.exe)
if(NOT program)
    message(FATAL_ERROR "the consumer build made no graph_consumer.exe")
endif()
# Into a file, not a pipe: Wine processes that the consumer may start (the
# desktop, services) live on and would keep a pipe open until they end.
execute_process(COMMAND ${EMULATOR} ${program} RESULT_VARIABLE status
    OUTPUT_FILE ${WORK_DIR}/run.log ERROR_FILE ${WORK_DIR}/run.log TIMEOUT 60)
if(NOT status EQUAL 0)
    file(READ ${WORK_DIR}/run.log output)
    message(FATAL_ERROR "running the consumer failed (${status}):\n${output}")
endif()
