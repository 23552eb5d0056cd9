#!/usr/bin/env bash
# Runs the scenario with no X display, so the library can create no window.
#
# A process without a display must not start the shared wineserver: the desktop
# it would create has no display either, and every later process of that
# server could create no window. The run gets a wineserver of its own through
# a private prefix that shares the real prefix's drive but copies its registry.
set -euo pipefail
scenario="$1"
shared="${WINEPREFIX:-$HOME/.wine}"
private="$(mktemp -d /tmp/graph-no-display.XXXXXX)"
cleanup() {
    WINEPREFIX="$private" wineserver -k 2>/dev/null || true
    rm -rf "$private"
}
trap cleanup EXIT
ln -s "$shared/drive_c" "$shared/dosdevices" "$private/"
cp "$shared"/*.reg "$private/"
# Without the stamp Wine would first bring the prefix up to date, slowly.
cp "$shared/.update-timestamp" "$private/" 2>/dev/null || true
WINEPREFIX="$private" env -u DISPLAY timeout 60 wine "$scenario" nowindow
