#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine on a virtual
# X display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/setup.sh
source scripts/wine-env.sh

cmake --preset i686 >/dev/null
cmake --build --preset i686 -- --no-print-directory -s >/dev/null

# A wineserver left from an earlier display would serve a dead X connection.
wineserver -k 2>/dev/null || true
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --preset i686 -j "$(nproc)" --no-tests=error "$@" < /dev/null || status=$?
wineserver -k 2>/dev/null || true
exit "$status"
