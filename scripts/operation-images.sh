#!/usr/bin/env bash
# Redraws docs/images/ops/*.png, the pictures in docs/operations.md: builds the
# operation_images program, runs it under Wine on a virtual X display of its
# own and converts its bitmaps to PNG files that are the same byte for byte on
# every run. The 32-bit build is used, in $GRAPH_BUILD_DIR/i686 (default
# build/i686). Like scripts/test.sh it runs in a copy of the Wine prefix with a
# wineserver of its own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

build_preset i686 operation_images
build="$(build_dir i686)"

work=$(mktemp -d)
# A wineserver of its own, tied to this virtual display: one left from an
# earlier display would serve a dead X connection.
WINEPREFIX="$(isolated_prefix)"
export WINEPREFIX
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work" "$WINEPREFIX"' EXIT
# Waiting for the wineserver inside the display lets Wine's own processes end
# before the display goes.
(cd "$work" && on_virtual_display bash -c 'wine "$1" . </dev/null && wineserver -w' _ \
    "$build/docs/operation_images.exe")

images=docs/images/ops
rm -f "$images"/*.png
mkdir -p "$images"
for bitmap in "$work"/*.bmp; do
    # No time stamps and no other metadata: the same pixels give the same file.
    convert "$bitmap" -strip +set date:create +set date:modify \
        -define png:exclude-chunks=date,time "PNG24:$images/$(basename "$bitmap" .bmp).png"
done
echo "operation-images: $(ls "$images" | wc -l) pictures in $images"
