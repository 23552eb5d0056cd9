# cmake -P script: a C file that includes Graph.h, compiled with gcc -c, stops
# at the one #error that says to compile it as C++, before any other line of
# the header is read.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(source ${WORK_DIR}/uses_graph.c)
file(WRITE ${source} "#include <Graph.h>\n\nint main(void) { return 0; }\n")

execute_process(COMMAND ${C_COMPILER} -c -I${INCLUDE_DIR} ${source} -o ${WORK_DIR}/uses_graph.o
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
string(REGEX MATCHALL "[^\n]*(error|warning|note):[^\n]*" diagnostics "${output}")
list(LENGTH diagnostics count)
set(expected "Graph\\.h:[0-9]+:[0-9]+: error: #error \"Graph\\.h is a C\\+\\+20 header: compile \
this file as C\\+\\+ \\(g\\+\\+ -std=c\\+\\+20\\)\"$")
if(status EQUAL 0 OR NOT count EQUAL 1 OR NOT diagnostics MATCHES "${expected}")
    message(FATAL_ERROR "as C the file should fail with the one #error naming C++, not "
        "(${status}, ${count} diagnostics):\n${output}")
endif()
message(STATUS "C: ${diagnostics}")
