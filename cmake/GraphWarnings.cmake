# Warning flags for the project's own targets. Linked PRIVATE only, so nothing
# here reaches a user's project.
add_library(graph_warnings INTERFACE)
target_compile_options(graph_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)

# Tests and benchmarks: GoogleTest's macros trip -Wshadow and the conversion
# warnings, so they get the plain set.
add_library(graph_test_warnings INTERFACE)
target_compile_options(graph_test_warnings INTERFACE -Wall -Wextra -Werror)
