# What the scripts and the shell-driven tests share: the build directories,
# the virtual X display, Wine prefixes of their own, and finding, watching and
# driving a program's window. Sourced, not run.
# shellcheck shell=bash

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"

# The build directory of a preset: $GRAPH_BUILD_DIR/<preset>, where
# GRAPH_BUILD_DIR defaults to build/ in the tree, as the presets have it.
build_dir() {
    echo "${GRAPH_BUILD_DIR:-$root/build}/$1"
}

# Configures a preset into its build directory and builds the given targets
# (everything without any), quietly, with as many jobs as the build presets
# unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise.
build_preset() {
    local preset=$1 dir targets=()
    shift
    (($#)) && targets=(--target "$@")
    dir="$(build_dir "$preset")"
    cmake --preset "$preset" -B "$dir" >/dev/null
    cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-8}" "${targets[@]}" -- \
        --no-print-directory -s >/dev/null
}

# Runs a command on a virtual X display of its own, as large as the one the
# tests and pictures are made on.
on_virtual_display() {
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
}

# The Wine loader to start an executable with. The wine launcher hands a 64-bit
# program to a new process of the 64-bit loader; started by that loader
# directly, the program is the process started here, so its pid, windows and
# exit code are the ones the tests follow.
loader_for() {
    if is_pe32_plus "$1"; then
        echo /usr/lib/wine/wine64
    else
        echo wine
    fi
}

# True for a 64-bit Windows executable: the optional header's magic is 0x20b.
is_pe32_plus() {
    local pe magic
    pe=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
    magic=$(od -An -t x2 -j $((pe + 24)) -N 2 "$1" | tr -d ' ')
    [[ $magic == 020b ]]
}

# A command that fails outside the checks names itself before the script ends.
trap 'echo "FAILED: ${BASH_SOURCE[0]##*/}:$LINENO: $BASH_COMMAND" >&2' ERR

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The Windows path of a file, through Wine's Z: drive.
winpath() {
    local path
    path="$(realpath "$1")"
    printf 'Z:%s' "${path//\//\\}"
}

# Runs a command every 0.1 s until it succeeds; false after about `seconds`.
wait_until() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    until "$@"; do
        ((tries-- > 0)) || return 1
        sleep 0.1
    done
}

alive() { kill -0 "$1" 2>/dev/null; }
ended() { ! alive "$1"; }

# Waits for a process to end by itself within `seconds` and checks its exit code.
expect_exit() {
    local pid=$1 seconds=$2 expected=$3 what=$4
    if ! wait_until "$seconds" ended "$pid"; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        fail "$what did not end within $seconds s"
    fi
    local code=0
    wait "$pid" || code=$?
    [[ $code -eq $expected ]] || fail "$what ended with $code, not $expected"
}

# The visible X window called "Graph" that belongs to the process `pid`.
graph_window() {
    xdotool search --all --onlyvisible --pid "$1" --name '^Graph$' 2>/dev/null | awk 'NR == 1' || true
}

# "width height x y" of an X window, in root coordinates; fails for a window
# that is gone.
geometry() {
    local WIDTH="" HEIGHT="" X="" Y=""
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(WIDTH|HEIGHT|X|Y)=')"
    [[ -n $WIDTH && -n $HEIGHT && -n $X && -n $Y ]] || return 1
    echo "$WIDTH $HEIGHT $X $Y"
}

# Saves the area of an X window, taken from a screenshot of the whole screen.
# The window is raised first: other tests' windows may be shown at the same place.
shoot() {
    local window=$1 out=$2 width height x y
    xdotool windowraise "$window" 2>/dev/null || return 1
    read -r width height x y < <(geometry "$window") || return 1
    import -window root -crop "${width}x${height}+${x}+${y}" +repage "$out"
}

# Number of pixels in which two pictures differ; "size" when their sizes differ.
differing_pixels() {
    local a b
    a="$(identify -format '%wx%h' "$1")"
    b="$(identify -format '%wx%h' "$2")"
    if [[ $a != "$b" ]]; then
        echo "size $a vs $b"
        return
    fi
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

# Takes screenshots of a window until one matches the reference picture, for up
# to `seconds`. Leaves the last screenshot in `shot`. The window may be given
# as pid:PID, the Graph window of that process, looked up again for each
# screenshot: Wine can make a shown window's X window anew.
expect_picture() {
    local window=$1 reference=$2 shot=$3 seconds=$4 difference=""
    local tries=$((seconds * 5)) current
    while ((tries-- > 0)); do
        current=$window
        [[ $window == pid:* ]] && current="$(graph_window "${window#pid:}")"
        [[ -n $current ]] && shoot "$current" "$shot" 2>/dev/null &&
            difference="$(differing_pixels "$shot" "$reference")"
        [[ $difference == 0 ]] && return 0
        sleep 0.2
    done
    # Kept beside the test's working directory for a look afterwards.
    local kept
    kept="$PWD/failed-$(basename "$shot" .png)"
    cp "$shot" "$kept-screenshot.png" 2>/dev/null || true
    convert "$reference" "$kept-reference.png" 2>/dev/null || true
    fail "the window does not match the reference ($difference differing pixels; see $kept-*.png)"
}

# Points the keyboard at an X window. With no window manager the X focus
# follows the pointer, and Wine may keep its own foreground elsewhere (on the
# desktop after another program's window took the focus): a click makes the
# window Wine's foreground again. The programs ignore the mouse.
focus() {
    local width height x y
    xdotool windowraise "$1"
    read -r width height x y < <(geometry "$1")
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
    xdotool windowfocus --sync "$1" 2>/dev/null || true
}

# Presses a key in a window until the process ends, at most three times (a
# window of another program may take the focus for a moment), then checks that
# it ended with `expected`.
end_with_key() {
    local pid=$1 window=$2 key=$3 expected=$4 what=$5
    for _ in 1 2 3; do
        focus "$window" 2>/dev/null || true
        xdotool key "$key"
        wait_until 5 ended "$pid" && break
    done
    alive "$pid" && echo "keyboard focus: $(xdotool getwindowfocus getwindowname 2>&1 | tail -n1);" \
        "visible: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ',')" >&2
    expect_exit "$pid" 1 "$expected" "$what"
}

# A copy of the Wine prefix (registry copied, drive shared) that gets a
# wineserver of its own. A run without a display must not start the shared
# wineserver, whose desktop would then have no X connection for anyone; and a
# virtual desktop's mode change is seen by every process of its wineserver.
isolated_prefix() {
    local copy
    copy="$(mktemp -d "${TMPDIR:-/tmp}/graph-prefix.XXXXXX")"
    cp -p "$WINEPREFIX"/*.reg "$WINEPREFIX/.update-timestamp" "$copy/"
    cp -a "$WINEPREFIX/dosdevices" "$copy/"
    ln -s "$WINEPREFIX/drive_c" "$copy/drive_c"
    echo "$copy"
}
