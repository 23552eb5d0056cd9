#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine on a virtual
# X display: the 32-bit build first, then the 64-bit one. Arguments go to both
# ctest runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/setup.sh
source scripts/wine-env.sh

presets=(i686 x86_64)
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -- --no-print-directory -s >/dev/null
done

# Each suite gets a fresh display and a wineserver started for it (one left
# from an earlier display would serve a dead X connection). Wine's desktop and
# services are started before the tests, with no output: started by a test,
# they would keep that test's output open, and ctest would wait for it.
suite() {
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
        wineserver -p
        wine wineboot </dev/null >/dev/null 2>&1
        status=0
        ctest "$@" </dev/null || status=$?
        wineserver -k
        exit "$status"' _ "$@"
}

wineserver -k 2>/dev/null || true
failed=()
for preset in "${presets[@]}"; do
    echo "test: $preset"
    suite --preset "$preset" -j "$(nproc)" --no-tests=error "$@" || failed+=("$preset")
done
if ((${#failed[@]})); then
    echo "test: failures in ${failed[*]}" >&2
    exit 1
fi
