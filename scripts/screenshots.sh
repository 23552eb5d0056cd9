#!/usr/bin/env bash
# Regenerates docs/images/graphsketch.png and docs/images/graphtour.png: the
# client area of each program on a virtual 1920 x 1080 display, taken once it
# shows exactly the picture that its steps draw (on that display graphtour's
# mode change is refused, so it runs in its 640 x 480 window).
# The 32-bit build is used, in $GRAPH_BUILD_DIR/i686 (default build/i686).
set -Eeuo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

if [[ ${1:-} != --inside ]]; then
    scripts/setup.sh
    build_preset i686 graphsketch graphtour reference_picture
    on_virtual_display bash "$0" --inside
    exit
fi

build="$(build_dir i686)"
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
