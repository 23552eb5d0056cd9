#!/usr/bin/env bash
# run-example.sh PROGRAM PRESS_KEY [EMULATOR...]: the examples' test. Starts
# PROGRAM, has PRESS_KEY give its window a Shift key once it shows, and expects
# PROGRAM to end by itself with exit code 0. Gives up after 30 seconds.
set -uo pipefail
program=$1 press_key=$2
shift 2

# Wine's output goes to a file of its own: Wine processes that these may start
# (the desktop, services) live on and would keep the test's output open.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" "$program" >"$log" 2>&1 </dev/null &
pid=$!

fail() {
    echo "$(basename "$program"): $1 (after $SECONDS s)" >&2
    cat "$log" >&2
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
}

"$@" "$press_key" "$(basename "$program")" >>"$log" 2>&1 </dev/null
found=$?
if ((found != 0)); then
    ((found == 3)) || kill -0 "$pid" 2>/dev/null || fail "ended by itself, before any key"
    ((found == 3)) && fail "hid its window by itself, before any key"
    fail "showed no window"
fi
for _ in {1..100}; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "did not end on the key"
wait "$pid"
status=$?
((status == 0)) || fail "ended with exit code $status"
