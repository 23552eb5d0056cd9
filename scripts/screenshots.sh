#!/usr/bin/env bash
# Regenerates docs/images/graphsketch.png and docs/images/graphtour.png: the
# client area of each program on a virtual 1920 x 1080 display, taken once it
# shows exactly the picture that its steps draw (on that display graphtour's
# mode change is refused, so it runs in its 640 x 480 window).
# GRAPH_BUILD_DIR chooses the build directory (default build/i686).
set -Eeuo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if [[ ${1:-} != --inside ]]; then
    scripts/setup.sh
    source scripts/wine-env.sh
    build="${GRAPH_BUILD_DIR:-$root/build/i686}"
    cmake --preset i686 -B "$build" >/dev/null
    cmake --build "$build" --target graphsketch graphtour reference_picture -- \
        --no-print-directory -s >/dev/null
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" --inside "$build"
fi

build=$2
source tests/programs/lib.sh
work="$(mktemp -d "${TMPDIR:-/tmp}/graph-shots.XXXXXX")"
# A wineserver of its own, tied to this virtual display only.
WINEPREFIX="$(isolated_prefix)"
export WINEPREFIX
pid=""
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT

mkdir -p docs/images
for program in graphsketch graphtour; do
    wine "$build/tests/programs/reference_picture.exe" "${program#graph}" 640 480 \
        "$(winpath "$work")\\$program.bmp" 2>/dev/null
    wine "$build/programs/$program.exe" </dev/null 2>/dev/null &
    pid=$!
    has_window() { [[ -n "$(graph_window "$pid")" ]]; }
    wait_until 30 has_window || fail "$program showed no window"
    window="$(graph_window "$pid")"
    expect_picture "$window" "$work/$program.bmp" "$work/$program.png" 15
    convert "$work/$program.png" -strip "docs/images/$program.png"
    end_with_key "$pid" "$window" shift 0 "$program after Shift"
    pid=""
    echo "docs/images/$program.png"
done
