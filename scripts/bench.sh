#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine on a virtual X display; prints
# a table of medians and ratios (library / raw platform calls). The 32-bit
# build is used, in $GRAPH_BUILD_DIR/i686 (default build/i686); arguments go to
# graph_bench (the number of start-up runs of each kind, default 20).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

build_preset i686 graph_bench graph_bench_start_library graph_bench_start_bare sound_bench
cd "$(build_dir i686)/bench"
on_virtual_display timeout 280 wine graph_bench.exe "$@" </dev/null
on_virtual_display timeout 60 wine sound_bench.exe </dev/null
