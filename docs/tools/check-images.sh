#!/usr/bin/env bash
# check-images.sh PROGRAM COMMITTED_DIR WORK_DIR [EMULATOR...]: the
# operation_images test. Draws the pictures again and compares each with its
# committed PNG, pixel for pixel; a picture missing on either side fails too.
set -uo pipefail
program=$1 committed=$2 work=$3
shift 3

rm -rf "$work" && mkdir -p "$work" || exit 1
# Wine's output goes to a file: Wine processes that this one may start (the
# desktop, services) live on and would keep the test's output open.
if ! (cd "$work" && "$@" "$program" . >drawing.log 2>&1 </dev/null); then
    echo "operation_images failed:" >&2
    cat "$work/drawing.log" >&2
    exit 1
fi

status=0
for made in "$work"/*.bmp; do
    name=$(basename "$made" .bmp)
    [[ -f $committed/$name.png ]] || { echo "$name: no committed $name.png" >&2; status=1; }
done
for png in "$committed"/*.png; do
    name=$(basename "$png" .png)
    made=$work/$name.bmp
    if [[ ! -f $made ]]; then
        echo "$name: committed, but no longer drawn" >&2
        status=1
        continue
    fi
    # AE: the number of pixels that differ at all.
    differing=$(compare -metric AE "$made" "$png" null: 2>&1)
    if [[ $differing != 0 ]]; then
        echo "$name: $differing pixels differ from $png (scripts/operation-images.sh redraws it)" >&2
        status=1
    fi
done
exit "$status"
