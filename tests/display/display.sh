#!/usr/bin/env bash
# Display-mode behaviour in settings a single Wine process cannot make itself.
#   display.sh desktop SCENARIO.exe     in a 1920 x 1080 virtual desktop
#   display.sh nodisplay SCENARIO.exe PROGRAM.exe...   with no X display
set -Eeuo pipefail
# shellcheck source=tests/programs/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../programs/lib.sh"

mode=$1
scenario=$2
shift 2
log="$(mktemp)"
errors="$(mktemp)"
# Both settings need a wineserver of their own: a desktop's mode change is seen
# by every process of its wineserver, and a wineserver first started without a
# display would give every later process no display either.
prefix="$(isolated_prefix)"
export WINEPREFIX="$prefix"
trap 'wineserver -k 2>/dev/null; rm -rf "$prefix" "$log" "$errors"' EXIT

case $mode in
desktop)
    timeout 60 wine explorer "/desktop=graphdisplay$$,1920x1080" "$(winpath "$scenario")" desktop \
        >"$log" 2>"$errors" || true
    cat "$log"
    grep -qx "display scenario: ok" <(tr -d '\r' <"$log") ||
        fail "the scenario in the desktop; Wine said: $(tail -n 20 "$errors")"
    ;;
nodisplay)
    code=0
    env -u DISPLAY timeout 60 wine "$scenario" nowindow >"$log" 2>/dev/null || code=$?
    cat "$log"
    [[ $code -eq 0 ]] || fail "the scenario ended with $code"
    grep -qx "display scenario: ok" <(tr -d '\r' <"$log") || fail "the scenario without a display"
    for program in "$@"; do
        env -u DISPLAY wine "$program" </dev/null >/dev/null 2>&1 &
        # Without a window the key wait returns at once.
        expect_exit $! 10 0 "$(basename "$program") without a display"
    done
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok"
