#!/usr/bin/env bash
# no-display.sh TESTS.exe END.exe REPORT.exe DIR: with no X display, where the
# library can create no window, runs the picture suites that need none, a
# program that ends with a picture as the target (exit code 0), and the batch
# example, whose PNG must equal byte for byte, so pixel for pixel, the one it
# makes on the display this test was started with.
set -Eeuo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

tests=$1 end=$2 report=$3 dir=$4
mkdir -p "$dir"
rm -f "$dir"/display.png "$dir"/no-display.png

[[ -n ${DISPLAY:-} ]] || fail "the comparison run needs a display"
wine "$report" "$(winpath "$dir/display.png")" </dev/null >/dev/null 2>&1 ||
    fail "report on the display"

# Without a display the run gets a wineserver of its own: the desktop it would
# create has no display either, and every later process of a shared server
# could create no window.
prefix="$(isolated_prefix)"
export WINEPREFIX="$prefix"
trap 'wineserver -k 2>/dev/null; rm -rf "$prefix"' EXIT

env -u DISPLAY timeout 200 wine "$tests" --gtest_filter='Alone*:*/Alone*' ||
    fail "the picture suites without a display"
env -u DISPLAY timeout 60 wine "$end" </dev/null >/dev/null 2>&1 ||
    fail "a program ending with a picture as the target, without a display"
env -u DISPLAY timeout 60 wine "$report" "$(winpath "$dir/no-display.png")" </dev/null \
    >/dev/null 2>&1 || fail "report without a display"
cmp "$dir/display.png" "$dir/no-display.png" ||
    fail "the PNG made without a display differs from the one made on it"
echo "ok"
