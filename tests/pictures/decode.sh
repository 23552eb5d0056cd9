#!/usr/bin/env bash
# decode.sh SCENARIO WORK_DIR [EMULATOR...]: makes a PNG or BMP of every kind
# that LoadPicture reads, with ImageMagick and the scenario's own BMP writer,
# and checks that the library decodes each to exactly the pixels ImageMagick
# gives, transparency included; that the formats it leaves out and the crafted
# files that hold faults give the empty picture; and that every proper prefix
# of each PNG and BMP gives the empty picture too.
set -uo pipefail
scenario=$1 work=$2
shift 2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

rm -rf "$work" && mkdir -p "$work" || exit 1
# Wine's output goes to a file: Wine processes that this one may start live on
# and would keep the test's output open.
run() { "$@" "$scenario" "${args[@]}" >>"$work/scenario.log" 2>&1 </dev/null; }
args=(make .)
(cd "$work" && run "$@") || { cat "$work/scenario.log" >&2; exit 1; }
bash "$here/make-pictures.sh" "$work" || exit 1

status=0
while read -r name bits; do
    if [[ $bits == 16 ]]; then
        convert "$work/$name" -depth 16 -endian MSB "rgba:$work/$name.rgba"
    else
        convert "$work/$name" -depth 8 "rgba:$work/$name.rgba"
    fi || { echo "ImageMagick cannot read $name" >&2; status=1; continue; }
    args=(check . "$name" "$bits")
    (cd "$work" && run "$@")
    checked=$?
    if ((checked != 0)); then
        echo "$name: not decoded as ImageMagick decodes it (the scenario's exit status $checked)" >&2
        status=1
    fi
done <"$work/decoded.txt"

for name in $(cat "$work/refused.txt"); do
    args=(empty . "$name")
    if ! (cd "$work" && run "$@"); then
        echo "$name: decoded, though it must be refused" >&2
        status=1
    fi
done
# Cut anywhere, a file is corrupt: RLE's prefixes too, though the whole is refused.
while read -r name bits; do
    [[ $name == *.png || $name == *.bmp ]] || continue
    args=(prefixes . "$name" whole)
    (cd "$work" && run "$@") || { echo "$name: a prefix decodes" >&2; status=1; }
done <"$work/decoded.txt"
args=(prefixes . rle8.bmp refused)
(cd "$work" && run "$@") || { echo "rle8.bmp: a prefix decodes" >&2; status=1; }
((status)) && cat "$work/scenario.log" >&2
exit "$status"
