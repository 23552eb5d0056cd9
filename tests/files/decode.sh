#!/usr/bin/env bash
# decode.sh SCENARIO WORK_DIR SIZE [EMULATOR...]: runs the save scenario in
# WORK_DIR and checks that ImageMagick reads picture.png as a PNG and
# picture.bmp as a BMP of the client size, each with exactly the buffer's
# pixels. SIZE: "window" for the scenario's own odd window size, or WIDTHxHEIGHT
# for a canvas made by SetGraphSize.
set -uo pipefail
scenario=$1 work=$2 size=$3
shift 3
sizeArgs=()
[[ $size == window ]] || sizeArgs=("${size%x*}" "${size#*x}")

rm -rf "$work" && mkdir -p "$work" || exit 1
# Wine's output goes to a file: Wine processes that this one may start live on
# and would keep the test's output open.
if ! (cd "$work" && "$@" "$scenario" "${sizeArgs[@]}" >size.txt 2>scenario.log </dev/null); then
    echo "the save scenario failed:" >&2
    cat "$work/scenario.log" >&2
    exit 1
fi
read -r width height < <(tr -d '\r' <"$work/size.txt")

status=0
for format in PNG BMP; do
    file=$work/picture.${format,,}
    read -r magick size < <(identify -format '%m %wx%h\n' "$file" 2>&1 | head -n 1)
    # BMP3: ImageMagick's name for the version 3 header, the common one.
    if [[ ! $magick =~ ^$format[0-9]?$ || $size != "${width}x${height}" ]]; then
        echo "$file: ImageMagick reads $magick $size, not $format ${width}x${height}" >&2
        status=1
        continue
    fi
    convert "$file" -depth 8 "rgb:$work/decoded-${format,,}.rgb" || { status=1; continue; }
    if ! cmp -s "$work/decoded-${format,,}.rgb" "$work/pixels.rgb"; then
        echo "$file: the decoded pixels differ from the buffer's" >&2
        status=1
    fi
done
exit "$status"
