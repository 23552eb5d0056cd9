#!/usr/bin/env bash
# End-to-end runs of the interactive examples under Wine on the test run's X
# display, driven with real keys and mouse input from outside.
#   interactive.sh mover PROGRAM.exe REFERENCE.exe
#   interactive.sh close PROGRAM.exe POST_CLOSE.exe
#   interactive.sh paint PROGRAM.exe REFERENCE.exe
#   interactive.sh greeting PROGRAM.exe REFERENCE.exe
set -Eeuo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

mode=$1
program=$2
helper=$3
name="$(basename "$program" .exe)"
work="$(mktemp -d "${TMPDIR:-/tmp}/graph-interactive.XXXXXX")"
pid=""
cleanup() {
    if [[ -n $pid ]]; then
        kill "$pid" 2>/dev/null || true
    fi
    xdotool mouseup 1 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts the program and waits for its window; sets pid, window, and left and
# top, the window's place on the screen. A window found may still go away
# before its geometry is read: Wine can make a shown window's X window anew.
start_program() {
    "$(loader_for "$program")" "$program" </dev/null 2>/dev/null &
    pid=$!
    local place=""
    placed() {
        window="$(graph_window "$pid")"
        [[ -n $window ]] && place="$(geometry "$window" 2>/dev/null)"
    }
    wait_until 30 placed || fail "$name showed no window"
    alive "$pid" || fail "$name ended by itself"
    read -r _ _ left top <<<"$place"
}

# reference KIND OUT.bmp [ARGUMENTS...]: the picture the example should show.
reference() {
    local kind=$1 out=$2
    shift 2
    wine "$helper" "$kind" 640 480 "$(winpath "$(dirname "$out")")\\$(basename "$out")" "$@" \
        2>/dev/null || fail "the reference picture was not drawn"
}

# Moves the pointer to a point of the window's client area.
point_at() { xdotool mousemove $((left + $1)) $((top + $2)); }

# Gives the window the keyboard with a right-click, which neither example
# draws with (paint clears its paper, still blank then).
take_focus() {
    xdotool windowraise "$window"
    point_at 320 240
    xdotool click 3
    xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# Presses a key until the process ends, at most three times, and checks that it
# ended with exit code 0.
end_with() {
    local key=$1
    for _ in 1 2 3; do
        xdotool key "$key"
        wait_until 5 ended "$pid" && break
        take_focus
    done
    expect_exit "$pid" 1 0 "$name after $key"
    pid=""
}

# The colour of one pixel of the window, as #RRGGBB.
pixel() {
    import -window root -crop "1x1+$((left + $1))+$((top + $2))" +repage -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -n1
}

inked() { [[ "$(pixel "$1" "$2")" == "#000080" ]]; }

case $mode in
mover)
    # The square starts in the middle, its corner at 300, 220, and each arrow
    # moves it 20 pixels; other keys move nothing.
    reference mover "$work/start.bmp" 300 220
    reference mover "$work/moved.bmp" 320 180
    start_program
    expect_picture "pid:$pid" "$work/start.bmp" "$work/$name-start.png" 15
    take_focus
    xdotool key Right Right Down a Left Up Up Up space
    expect_picture "pid:$pid" "$work/moved.bmp" "$work/$name-moved.png" 15
    end_with Escape
    ;;
close)
    start_program
    wine "$helper" "$name.exe" 2>/dev/null || fail "WM_CLOSE could not be posted"
    expect_exit "$pid" 10 0 "$name after WM_CLOSE"
    pid=""
    ;;
paint)
    # One stroke through these points, each segment drawn before the next move:
    # the picture then has every point and does not depend on timing.
    stroke=(100 100 300 120 320 300 150 350 60 200)
    reference paint "$work/blank.bmp"
    reference paint "$work/stroke.bmp" "${stroke[@]}"
    start_program
    expect_picture "pid:$pid" "$work/blank.bmp" "$work/$name-blank.png" 15
    take_focus
    point_at "${stroke[0]}" "${stroke[1]}"
    xdotool mousedown 1
    for ((i = 0; i < ${#stroke[@]}; i += 2)); do
        x=${stroke[i]} y=${stroke[i + 1]}
        point_at "$x" "$y"
        segment_drawn() { inked "$x" "$y"; }
        wait_until 10 segment_drawn || fail "$name drew nothing up to $x, $y"
    done
    xdotool mouseup 1
    expect_picture "pid:$pid" "$work/stroke.bmp" "$work/$name-stroke.png" 15
    # A right-click clears the paper.
    xdotool click 3
    expect_picture "pid:$pid" "$work/blank.bmp" "$work/$name-cleared.png" 15
    end_with Escape
    ;;
greeting)
    # A name typed with a slip mended by Backspace, and Enter: the greeting
    # then stays until a new key, since the keys of the line are used up.
    reference greeting "$work/asked.bmp"
    reference greeting "$work/greeted.bmp" "Ada Lovelace"
    start_program
    expect_picture "pid:$pid" "$work/asked.bmp" "$work/$name-asked.png" 15
    take_focus
    xdotool type --delay 20 "Ada Lovelacx"
    xdotool key BackSpace e Return
    expect_picture "pid:$pid" "$work/greeted.bmp" "$work/$name-greeted.png" 15
    sleep 1
    alive "$pid" || fail "$name ended without a new key"
    end_with space
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok"
