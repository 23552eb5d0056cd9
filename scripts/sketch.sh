#!/usr/bin/env bash
# Installs what is missing, builds, and runs graphsketch. With no X display it
# runs on a virtual one, saves a screenshot, ends the program with a key press
# and prints where the screenshot is, a screenshot of the whole virtual screen.
# The 32-bit build is used, in $GRAPH_BUILD_DIR/i686 (default build/i686). The
# Wine prefix is $WINEPREFIX, by default the project's own (scripts/wine-env.sh);
# on the virtual display the program runs in a copy of it with a wineserver of
# its own, the only one the script ends.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
program="$(build_dir i686)/programs/graphsketch.exe"
shot="$(build_dir i686)/graphsketch.png"

if [[ ${1:-} != --inside ]]; then
    scripts/setup.sh
    build_preset i686 graphsketch
    if [[ -n "${DISPLAY:-}" ]]; then
        exec wine "$program"
    fi
    on_virtual_display bash "$0" --inside
    echo "graphsketch ran; screenshot: $shot"
    exit
fi

# A wineserver of its own, tied to this virtual display: one left from an
# earlier display would serve a dead X connection, and ending a shared one
# would end every other program of the prefix.
WINEPREFIX="$(isolated_prefix)"
export WINEPREFIX
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

wine "$program" 2>/dev/null &
pid=$!
has_window() { [[ -n "$(graph_window "$pid")" ]]; }
if ! wait_until 10 has_window; then
    kill "$pid"
    fail "graphsketch showed no window"
fi
window="$(graph_window "$pid")"
sleep 1
import -window root "$shot"
end_with_key "$pid" "$window" shift 0 "graphsketch after Shift"
