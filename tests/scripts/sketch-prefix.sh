#!/usr/bin/env bash
# sketch-prefix.sh SOURCE_DIR BUILD_DIR SLEEPER.exe: scripts/sketch.sh run as a
# user would, with no WINEPREFIX and no display, by a user whose ~/.wine runs a
# program of its own. That program is still running when the sketch is done.
# The home is the test's own, never the real one: HOME and XDG_CACHE_HOME
# point into it, its ~/.wine and the project's prefix in its cache are copies
# of the test run's prefix. Exit 77 (skipped) when BUILD_DIR is not where
# sketch.sh looks for its 32-bit build.
set -Eeuo pipefail
source_dir=$1 build=$2 sleeper=$3
# shellcheck source=scripts/lib.sh
source "$source_dir/scripts/lib.sh"

[[ "$(basename "$build")" == i686 ]] || { echo "skipped: sketch.sh uses the i686 build"; exit 77; }
home="$(mktemp -d "${TMPDIR:-/tmp}/graph-home.XXXXXX")"
pid=""
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null
    WINEPREFIX="$home/.wine" wineserver -k 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

mv "$(isolated_prefix)" "$home/.wine"
mkdir -p "$home/.cache/graph"
mv "$(isolated_prefix)" "$home/.cache/graph/wine"

# The user's program, in the user's prefix, with a wineserver of its own.
WINEPREFIX="$home/.wine" env -u DISPLAY wine "$sleeper" </dev/null >/dev/null 2>&1 &
pid=$!
sleep 3
alive "$pid" || fail "the program in ~/.wine did not start"

env -u WINEPREFIX -u DISPLAY HOME="$home" XDG_CACHE_HOME="$home/.cache" \
    GRAPH_BUILD_DIR="$(dirname "$build")" bash "$source_dir/scripts/sketch.sh" </dev/null ||
    fail "scripts/sketch.sh failed"
alive "$pid" || fail "scripts/sketch.sh ended the program running in ~/.wine"
echo "ok"
