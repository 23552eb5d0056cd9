#!/usr/bin/env bash
# dpi.sh SCENARIO.exe: the scenario in a prefix at 96 DPI and in a copy whose
# LogPixels is 192, each with a wineserver of its own. At 192 the window starts
# at zoom 2 with the same canvas, and the pictures of both are the same pixels.
set -Eeuo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

scenario=$1
work="$(mktemp -d)"
normal="$(isolated_prefix)"
scaled="$(isolated_prefix)"
cleanup() {
    WINEPREFIX="$normal" wineserver -k 2>/dev/null || true
    WINEPREFIX="$scaled" wineserver -k 2>/dev/null || true
    rm -rf "$normal" "$scaled" "$work"
}
trap cleanup EXIT

WINEPREFIX="$scaled" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d 192 /f >/dev/null 2>&1
WINEPREFIX="$scaled" wineserver -w

# run PREFIX DPI TEXT-HEIGHT PICTURE: the scenario's output; fails unless it passed.
run() {
    local prefix=$1 dpi=$2 height=$3 picture=$4 log
    log="$(WINEPREFIX="$prefix" timeout 60 wine "$scenario" "$dpi" "$height" \
        "$(winpath "$work")\\$picture" 2>/dev/null | tr -d '\r')" || true
    echo "$log" >&2
    grep -qx "dpi scenario: ok" <<<"$log" || fail "the scenario at $dpi DPI"
    echo "$log"
}

height="$(run "$normal" 96 0 normal.bmp | sed -n 's/^DPI 96, zoom 1, text height \([0-9]*\)$/\1/p')"
[[ -n $height ]] || fail "no text height at 96 DPI"
run "$scaled" 192 "$height" scaled.bmp >/dev/null
difference="$(differing_pixels "$work/normal.bmp" "$work/scaled.bmp")"
[[ $difference == 0 ]] || fail "the pictures at 96 and 192 DPI differ in $difference pixels"
echo "ok"
