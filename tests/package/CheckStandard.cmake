# cmake -P script: Graph.h compiled as C++17 gives one error that names the
# standard it needs, and no diagnostic from the declarations after it; as
# C++20 it gives none. (A compiler goes on after #error, so a program's own
# calls into Graph still fail after that message.)
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(source ${WORK_DIR}/uses_graph.cpp)
file(WRITE ${source} "#include <Graph.h>\n\nint main() {}\n")

function(compile standard out_status out_output)
    execute_process(COMMAND ${COMPILER} -std=${standard} -fsyntax-only -I${INCLUDE_DIR} ${source}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
    set(${out_status} ${status} PARENT_SCOPE)
    set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

compile(c++20 status output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "as C++20 the program should compile silently (${status}):\n${output}")
endif()

foreach(standard c++17 gnu++17)
    compile(${standard} status output)
    string(REGEX MATCHALL "[^\n]*(error|warning|note):[^\n]*" diagnostics "${output}")
    list(LENGTH diagnostics count)
    if(status EQUAL 0 OR NOT count EQUAL 1
       OR NOT diagnostics MATCHES "Graph\\.h:[0-9]+:[0-9]+: error: #error \"Graph needs C\\+\\+20 \\(-std=c\\+\\+20\\)\"$")
        message(FATAL_ERROR "as ${standard} the program should fail with the one #error "
            "naming C++20, not (${status}, ${count} diagnostics):\n${output}")
    endif()
    message(STATUS "${standard}: ${diagnostics}")
endforeach()
