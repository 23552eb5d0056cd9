#!/usr/bin/env bash
# display.sh desktop|pointer SCENARIO.exe: display-mode behaviour in a 1920 x
# 1080 virtual desktop, a setting a single Wine process cannot make itself;
# pointer: every change with the pointer over the shown window, timed.
set -Eeuo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

mode=$1
scenario=$2
shift 2
log="$(mktemp)"
errors="$(mktemp)"
# A wineserver of its own: a desktop's mode change is seen by every process of
# its wineserver.
prefix="$(isolated_prefix)"
export WINEPREFIX="$prefix"
trap 'wineserver -k 2>/dev/null; rm -rf "$prefix" "$log" "$errors"' EXIT

case $mode in
desktop | pointer)
    timeout 60 wine explorer "/desktop=graphdisplay$$,1920x1080" "$(winpath "$scenario")" "$mode" \
        >"$log" 2>"$errors" || true
    cat "$log"
    grep -qx "display scenario: ok" <(tr -d '\r' <"$log") ||
        fail "the scenario in the desktop; Wine said: $(tail -n 20 "$errors")"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok"
