#!/usr/bin/env bash
# End-to-end runs of graphsketch and graphtour under Wine on the test run's X
# display: what they show, how keys and closing end them.
#   e2e.sh picture PROGRAM.exe sketch|tour REFERENCE.exe
#   e2e.sh close   PROGRAM.exe POST_CLOSE.exe
#   e2e.sh stdin   PROGRAM.exe
#   e2e.sh desktop PROGRAM.exe REFERENCE.exe RUN_IN_DESKTOP.exe
set -Eeuo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

mode=$1
program=$2
name="$(basename "$program" .exe)"
shift 2
work="$(mktemp -d "${TMPDIR:-/tmp}/graph-e2e.XXXXXX")"
started=()
prefix=""
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if [[ -n $prefix ]]; then
        wineserver -k 2>/dev/null || true
        rm -rf "$prefix"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Starts a command in the background, its input from $input (a background
# command would otherwise read /dev/null).
input=/dev/null
start() {
    "$@" <"$input" 2>/dev/null &
    started+=($!)
}

# Starts the program and waits for its window; sets pid and window.
start_program() {
    start "$(loader_for "$program")" "$program"
    pid=$!
    has_window() { [[ -n "$(graph_window "$pid")" ]]; }
    wait_until 30 has_window || fail "$name showed no window"
    window="$(graph_window "$pid")"
}

reference() {
    local kind=$1 width=$2 height=$3 out=$4
    wine "$reference_exe" "$kind" "$width" "$height" "$(winpath "$(dirname "$out")")\\$(basename "$out")" \
        2>/dev/null || fail "the reference picture was not drawn"
}

key_keeps_running() {
    xdotool key "$1"
    # Nothing can announce that a key was ignored: give it a moment to act.
    sleep 1
    alive "$pid" || fail "$name ended on $1"
}

case $mode in
picture)
    kind=$1
    reference_exe=$2
    reference "$kind" 640 480 "$work/reference.bmp"
    start_program
    read -r width height _ < <(geometry "$window")
    [[ "$width $height" == "640 480" ]] || fail "the window is $width x $height, not 640 x 480"
    expect_picture "pid:$pid" "$work/reference.bmp" "$work/$name-$mode.png" 15
    focus "$window"
    key_keeps_running alt
    key_keeps_running F10
    end_with_key "$pid" "$window" shift 0 "$name after Shift"
    ;;
close)
    post_close=$1
    start_program
    wine "$post_close" "$name.exe" 2>/dev/null || fail "WM_CLOSE could not be posted"
    expect_exit "$pid" 10 0 "$name after WM_CLOSE"
    ;;
stdin)
    echo "input that nothing reads" >"$work/input.txt"
    input="$work/input.txt"
    start_program
    end_with_key "$pid" "$window" shift 0 "$name with redirected input after Shift"
    ;;
desktop)
    reference_exe=$1
    run_in_desktop=$2
    reference tour 640 480 "$work/reference.bmp"
    # The desktop's mode change is seen by every process of a wineserver:
    # a prefix of its own keeps it away from the other tests.
    prefix="$(isolated_prefix)"
    export WINEPREFIX="$prefix"
    desktop="graphtour$$"
    start wine explorer "/desktop=$desktop,1920x1080" "$(winpath "$run_in_desktop")" \
        "$(winpath "$program")" >"$work/report.txt"
    launcher=$!
    desktop_window() { xdotool search --name "^$desktop - Wine desktop\$" 2>/dev/null | awk 'NR == 1' || true; }
    has_desktop() { [[ -n "$(desktop_window)" ]]; }
    wait_until 20 has_desktop || fail "the virtual desktop did not appear"
    window="$(desktop_window)"
    switched() { [[ "$(geometry "$window")" == "640 480 0 0" ]]; }
    wait_until 15 switched || fail "the desktop did not switch to 640 x 480 ($(geometry "$window"))"
    expect_picture "$window" "$work/reference.bmp" "$work/$name-$mode.png" 15
    end_with_key "$launcher" "$window" shift 0 "$name in the desktop after Shift"
    report="$(tr -d '\r' <"$work/report.txt")"
    grep -qx "exit 0" <<<"$report" || fail "$name in the desktop: $report"
    grep -qx "screen 1920 x 1080" <<<"$report" || fail "the desktop was not given back: $report"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok"
