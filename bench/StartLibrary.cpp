// Start-up probe: the library has made its window before main runs, so main
// returns at once; the parent times the whole process.
#include "Graph.h"

int main() {
    return GraphWidth() == 640 ? 0 : 1;
}
