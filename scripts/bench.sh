#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine on a virtual X display; prints
# a table of medians and ratios (library / raw platform calls).
# BUILD_DIR picks the build directory (default build/i686); arguments go to
# graph_bench (the number of start-up runs of each kind, default 20).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/wine-env.sh
build="${BUILD_DIR:-build/i686}"

cmake --preset i686 -B "$build" >/dev/null
cmake --build "$build" --target graph_bench graph_bench_start_library graph_bench_start_bare \
    -- --no-print-directory -s >/dev/null

cd "$build/bench"
timeout 280 xvfb-run -a -s "-screen 0 1920x1080x24" wine graph_bench.exe "$@" < /dev/null
