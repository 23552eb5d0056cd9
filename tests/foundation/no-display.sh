#!/usr/bin/env bash
# no-display.sh SCENARIO.exe PROGRAM.exe...: with no X display, where the
# library can create no window, runs the scenario's checks, then each program,
# which must end by itself with 0 (its key wait returns at once).
#
# A process without a display must not start the shared wineserver: the desktop
# it would create has no display either, and every later process of that
# server could create no window. The run gets a wineserver of its own.
set -Eeuo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

scenario=$1
shift
prefix="$(isolated_prefix)"
export WINEPREFIX="$prefix"
trap 'wineserver -k 2>/dev/null; rm -rf "$prefix"' EXIT

env -u DISPLAY timeout 60 wine "$scenario" nowindow || fail "the scenario without a display"
for program in "$@"; do
    env -u DISPLAY wine "$program" </dev/null >/dev/null 2>&1 &
    expect_exit $! 10 0 "$(basename "$program") without a display"
done
echo "ok"
