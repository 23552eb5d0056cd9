# Warning flags for the project's own targets. The library takes them as
# PRIVATE compile options rather than by linking graph_warnings: a static
# library exports even its PRIVATE link dependencies (as $<LINK_ONLY:...>), and
# an installed package must not name a target that it does not ship.
set(GRAPH_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)

# For the project's executables.
add_library(graph_warnings INTERFACE)
target_compile_options(graph_warnings INTERFACE ${GRAPH_WARNING_FLAGS})

# Tests and benchmarks: GoogleTest's macros trip -Wshadow and the conversion
# warnings, so they get the plain set.
add_library(graph_test_warnings INTERFACE)
target_compile_options(graph_test_warnings INTERFACE -Wall -Wextra -Werror)
