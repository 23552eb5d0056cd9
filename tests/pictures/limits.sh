#!/usr/bin/env bash
# limits.sh SCENARIO WORK_DIR [EMULATOR...]: 16-bit PNGs at the most pixels a
# picture may have, 4096 x 4096, each loaded in a fresh process and compared
# with ImageMagick's decoding: interlaced RGBA (what stb_image needs the most
# memory for), interlaced RGB and plain RGBA.
set -uo pipefail
scenario=$1 work=$2
shift 2

rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$work" || exit 1
# Every pixel differs from its neighbours in colour and alpha, and the file
# stays small: two gradients across each other.
convert -size 4096x4096 gradient:'#00000000FFFF-#FFFFFFFF0000' \
    \( -size 4096x4096 gradient:'#FFFF-#0000' -rotate 90 \) -alpha off \
    -compose CopyOpacity -composite -depth 16 rgba-source.png || exit 1

status=0
# check NAME FORMAT OPTION...: the source written as FORMAT:NAME, then checked.
check() {
    local name=$1 format=$2
    shift 2
    convert rgba-source.png "$@" "$format:$name" &&
        convert "$name" -depth 16 -endian MSB "rgba:$name.rgba" || { status=1; return; }
    if ! "${emulator[@]}" "$scenario" check . "$name" 16 >>scenario.log 2>&1 </dev/null; then
        echo "$name: not decoded as ImageMagick decodes it" >&2
        status=1
    fi
    rm -f "$name.rgba"
}
emulator=("$@")
check interlaced-rgba16.png png64 -interlace PNG
check interlaced-rgb16.png png48 -alpha off -interlace PNG
check rgba16.png png64
((status)) && cat scenario.log >&2
exit "$status"
