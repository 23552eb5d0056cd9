#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine on an X display of their own
# (started here, not the first free one xvfb-run finds, which a test run may
# take next); prints the tables of medians and ratios (library / raw). The
# 32-bit build is used, in $GRAPH_BUILD_DIR/i686 (default build/i686).
#   scripts/bench.sh [start-up runs]   both tables (start-up runs default 20)
#   scripts/bench.sh present           the present rows only
# GRAPH_BENCH_ROUNDS sets the present rounds (default 11, at least 9);
# GRAPH_BENCH_RAW names a file to keep every round's values in.
#
# The present rows run each side as a process of its own, in interleaved
# rounds, the order reversed every other round, pinned with taskset where the
# machine has the cores: Xvfb, the wineserver and the program each on cores of
# their own. Their ratios are the median and the range of the per-round ratios.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

rounds=${GRAPH_BENCH_ROUNDS:-11}
((rounds >= 9)) || fail "at least 9 present rounds, not $rounds"

build_preset i686 graph_bench graph_bench_start_library graph_bench_start_bare \
    graph_bench_present graph_bench_present_floor sound_bench graph_console_bench \
    graph_picture_bench
bench="$(build_dir i686)/bench"
work="$(mktemp -d "${TMPDIR:-/tmp}/graph-bench.XXXXXX")"
started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The last cores for Xvfb, the wineserver and the program (two: the library
# has a window thread besides the program's); none where there are too few.
cores=$(nproc)
pin_xvfb=() pin_server=() pin_program=() pinned="no (too few cores)"
if ((cores >= 6)) && command -v taskset >/dev/null; then
    pin_xvfb=(taskset -c $((cores - 4)))
    pin_server=(taskset -c $((cores - 3)))
    pin_program=(taskset -c "$((cores - 2)),$((cores - 1))")
    pinned="Xvfb on core $((cores - 4)), the wineserver on $((cores - 3)), the program on $((cores - 2)),$((cores - 1))"
fi

# A display number nobody holds, then an X server of our own on it.
display=150
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do
    display=$((display + 1))
done
"${pin_xvfb[@]}" Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
started+=($!)
wait_until 10 test -e "/tmp/.X11-unix/X$display" || fail "Xvfb did not start on :$display"
export DISPLAY=":$display"

# A wineserver of our own prefix that stays for all runs, pinned, and its pid
# for the programs, which read its CPU time.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
"${pin_server[@]}" wineserver -f -p >/dev/null 2>&1 &
started+=($!)
server_pid=$!
export GRAPH_BENCH_WINESERVER=$server_pid
wine cmd /c exit >/dev/null 2>&1 || true

# Nanoseconds a process has run, all its threads, from the kernel's counts.
run_nanoseconds() {
    local sum=0 file value
    for file in /proc/"$1"/task/*/schedstat; do
        read -r value _ <"$file" 2>/dev/null || continue
        sum=$((sum + value))
    done
    echo "$sum"
}

# One run: "<round> <run name> <key> <value>" for every value it prints, and
# the CPU per frame of the program and of the wineserver between its marks.
run_present() {
    local round=$1 name=$2 line pid key marks=0 cpu=() server=() frames=0
    shift 2
    coproc present { cd "$bench" && exec "${pin_program[@]}" wine "$@" 2>/dev/null; }
    pid=$present_PID
    while IFS= read -r -t 120 line <&"${present[0]}"; do
        line=${line%$'\r'}
        case $line in
        mark*)
            cpu+=("$(run_nanoseconds "$pid")")
            server+=("$(run_nanoseconds "$server_pid")")
            marks=$((marks + 1))
            echo >&"${present[1]}"
            ;;
        result*)
            for key in ${line#result }; do
                echo "$round $name ${key%%=*} ${key#*=}"
                [[ ${key%%=*} == frames ]] && frames=${key#*=}
            done
            ;;
        esac
    done
    wait "$pid" 2>/dev/null || true
    if ((marks == 2 && frames > 0)); then
        awk -v r="$round" -v n="$name" -v f="$frames" -v c="$((cpu[1] - cpu[0]))" \
            -v s="$((server[1] - server[0]))" \
            'BEGIN { printf "%s %s cpu %.9f\n%s %s server %.9f\n", r, n, c * 1e-9 / f, r, n, s * 1e-9 / f }'
    fi
}

runs=(
    "library_1x graph_bench_present.exe present 1x"
    "floor_1x graph_bench_present_floor.exe present 1x"
    "swap_1x graph_bench_present_floor.exe present swap"
    "library_2x graph_bench_present.exe present 2x"
    "floor_2x graph_bench_present_floor.exe present 2x"
    "library_full graph_bench_present.exe present full"
    "floor_full graph_bench_present_floor.exe present full"
    "library_paced graph_bench_present.exe paced"
    "floor_paced graph_bench_present_floor.exe paced"
    "library_key graph_bench_present.exe key"
    "floor_key graph_bench_present_floor.exe key"
)

present_rows() {
    local round i order
    for ((round = 0; round < rounds; ++round)); do
        order=("${runs[@]}")
        if ((round % 2 == 1)); then
            order=()
            for ((i = ${#runs[@]} - 1; i >= 0; --i)); do
                order+=("${runs[i]}")
            done
        fi
        for run in "${order[@]}"; do
            # shellcheck disable=SC2086
            run_present "$round" $run 2>/dev/null
        done
    done >"$work/present.txt"
    echo "present rows: $rounds rounds, i686, 640x480, a new frame each time; pinned: $pinned"
    echo
    awk -f scripts/present-table.awk "$work/present.txt"
    if [[ -n ${GRAPH_BENCH_RAW:-} ]]; then
        cp "$work/present.txt" "$GRAPH_BENCH_RAW"
    fi
}

if [[ ${1:-} == present ]]; then
    present_rows
    exit 0
fi
(cd "$bench" && timeout 280 wine graph_bench.exe "$@" </dev/null 2>/dev/null)
echo
(cd "$bench" && timeout 60 wine sound_bench.exe </dev/null 2>/dev/null)
echo
(cd "$bench" && timeout 120 wine graph_console_bench.exe </dev/null 2>/dev/null)
echo
(cd "$bench" && timeout 120 wine graph_picture_bench.exe </dev/null 2>/dev/null)
echo
present_rows
