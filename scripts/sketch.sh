#!/usr/bin/env bash
# Installs what is missing, builds, and runs graphsketch. With no X display it
# runs on a virtual one, saves a screenshot, ends the program with a key press
# and prints where the screenshot is.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/setup.sh
source scripts/wine-env.sh

cmake --preset i686 >/dev/null
cmake --build --preset i686 --target graphsketch -- --no-print-directory -s >/dev/null
program="$root/build/i686/programs/graphsketch.exe"

if [[ -n "${DISPLAY:-}" ]]; then
    exec wine "$program"
fi

shot="$root/build/graphsketch.png"
wineserver -k 2>/dev/null || true
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    set -euo pipefail
    wine "$1" 2>/dev/null &
    program=$!
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "^Graph$" 2>/dev/null | head -n1) && [[ -n $window ]] && break
        sleep 0.1
    done
    [[ -n ${window:-} ]] || { echo "graphsketch showed no window" >&2; kill $program; exit 1; }
    sleep 1
    import -window root "$2"
    xdotool windowactivate --sync "$window" key shift 2>/dev/null || xdotool key shift 2>/dev/null
    wait $program
' _ "$program" "$shot"
wineserver -k 2>/dev/null || true
echo "graphsketch ran; screenshot: $shot"
