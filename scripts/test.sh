#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine on a virtual
# X display: the 32-bit build first, then the 64-bit one. Arguments go to both
# ctest runs. GRAPH_BUILD_DIR holds the builds (default build/ in the tree).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

presets=(i686 x86_64)
for preset in "${presets[@]}"; do
    build_preset "$preset"
done

# Each suite gets a fresh display and a wineserver started for it, on a copy
# of the prefix: one left from an earlier display would serve a dead X
# connection, and ending a shared one would end every other program of the
# prefix; the script ends only the wineserver it started. Wine's desktop and
# services are started before the tests, with no output: started by a test,
# they would keep that test's output open, and ctest would wait for it.
suite() {
    local prefix status=0
    prefix="$(isolated_prefix)"
    WINEPREFIX="$prefix" on_virtual_display bash -c '
        wineserver -p
        wine wineboot </dev/null >/dev/null 2>&1
        status=0
        ctest "$@" </dev/null || status=$?
        wineserver -k
        exit "$status"' _ "$@" || status=$?
    rm -rf "$prefix"
    return "$status"
}

# The picture and sound decoders, fuzzed natively with the sanitizers: a
# short run from a fixed seed (scripts/fuzz.sh alone runs the long one).
failed=()
echo "test: fuzz"
scripts/fuzz.sh 20000 1 || failed+=(fuzz)

for preset in "${presets[@]}"; do
    echo "test: $preset"
    # A test that fails is run again, twice at most: under Wine a process now
    # and then fails to start at all when many start at once (no output,
    # 0.01 s), and it has been seen to happen twice in a row. A real fault
    # fails every run; ctest's log shows each retry.
    suite --test-dir "$(build_dir "$preset")" --output-on-failure --timeout 300 -j "$(nproc)" \
        --repeat until-pass:3 --no-tests=error "$@" || failed+=("$preset")
done
if ((${#failed[@]})); then
    echo "test: failures in ${failed[*]}" >&2
    exit 1
fi
