#!/usr/bin/env bash
# make-jpegs.sh DIR: JPEG files made by ImageMagick, with its own decoding of
# each as DIR/NAME.rgba: a 641 x 479 photo-like picture as baseline 4:4:4,
# baseline 4:2:0, progressive 4:2:0 and grey; in DIR/corpus, small files of
# every kind (37 x 23), the seeds of the mutated ones; and picture.png, a PNG.
set -euo pipefail
dir=$1
rm -rf "$dir" && mkdir -p "$dir/corpus"
cd "$dir"
convert -size 641x479 -seed 7 plasma:fractal -blur 0x1 -strip photo.png
convert -size 37x23 -seed 3 plasma:fractal -strip picture.png
kinds=(
    "baseline-444 -sampling-factor 4:4:4"
    "baseline-420 -sampling-factor 4:2:0"
    "progressive-420 -sampling-factor 4:2:0 -interlace JPEG"
    "grey -colorspace Gray"
)
for kind in "${kinds[@]}"; do
    read -r name options <<<"$kind"
    # shellcheck disable=SC2086 # the options are words
    convert photo.png $options -quality 85 "$name.jpg"
    convert "$name.jpg" -depth 8 "rgba:$name.rgba"
    # shellcheck disable=SC2086
    convert picture.png $options -quality 85 "corpus/$name.jpg"
done
