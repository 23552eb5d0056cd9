#!/usr/bin/env bash
# examples/sum end to end: 20 numbers typed into its window one line at a
# time, each once its prompt is there; then the window must show the
# transcript, and Enter must end the program with exit code 0.
#   sum.sh SUM.exe REFERENCE.exe
set -Eeuo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

program=$1
reference_exe=$2
work="$(mktemp -d "${TMPDIR:-/tmp}/graph-sum.XXXXXX")"
pid=""
cleanup() {
    if [[ -n $pid ]]; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

wine "$reference_exe" "$(winpath "$work")\\reference.bmp" 2>/dev/null ||
    fail "the reference picture was not drawn"
"$(loader_for "$program")" "$program" </dev/null 2>/dev/null &
pid=$!
has_window() { [[ -n "$(graph_window "$pid")" ]]; }
wait_until 30 has_window || fail "sum showed no window"
window="$(graph_window "$pid")"
sleep 1
focus "$window"
for i in $(seq 1 20); do
    # The prompt is drawn before the program waits; a moment lets it show.
    sleep 0.3
    xdotool type --delay 30 "$((3 * i))"
    xdotool key Return
done
expect_picture "pid:$pid" "$work/reference.bmp" "$work/sum.png" 15
xdotool key Return
expect_exit "$pid" 10 0 "sum after Enter"
echo "ok"
