#!/usr/bin/env bash
# make-pictures.sh DIR: from DIR/pattern.rgba (37 x 23, RGBA), makes with
# ImageMagick a PNG or BMP of every kind LoadPicture reads, listed with their
# sample depth in DIR/decoded.txt, and files of the formats it leaves out
# (RLE BMP, GIF, PSD), listed in DIR/refused.txt. The files the scenario
# wrote itself are listed too, the crafted ones from DIR/crafted-*.txt. Also
# the fuzz harness's seed corpus, with JPEGs (whose decoding the JPEG tests
# check).
set -euo pipefail
dir=$1
cd "$dir"
source=(-size 37x23 -depth 8 rgba:pattern.rgba)
# No time stamps or gamma chunks: the same pattern gives the same files.
png() { convert "${source[@]}" -strip "$@"; }

png png32:rgba.png
png -alpha off png24:rgb.png
png -colorspace Gray -alpha off -define png:color-type=0 -define png:bit-depth=8 grey.png
png -colorspace Gray -define png:color-type=4 -define png:bit-depth=8 grey-alpha.png
png -colors 50 png8:palette.png
png -depth 16 png64:rgba16.png
png -depth 16 -alpha off png48:rgb16.png
png -interlace PNG png32:interlaced.png
png -depth 16 -interlace PNG png64:interlaced16.png
png -colors 2 -define png:bit-depth=1 -define png:color-type=3 -alpha off palette1.png
convert "${source[@]}" -alpha off -colors 2 -type Palette -compress None bmp3:palette1.bmp
convert "${source[@]}" -alpha off -colors 16 -type Palette -compress None bmp3:palette4.bmp
convert "${source[@]}" -alpha off -colors 200 -type Palette -compress None bmp3:palette8.bmp
convert "${source[@]}" -alpha off -type TrueColor -compress None bmp3:rgb24.bmp
# OS/2 BMPs: a 12-byte header, and 3-byte palette entries.
convert "${source[@]}" -alpha off -colors 2 -type Palette bmp2:os2-palette1.bmp
convert "${source[@]}" -alpha off -colors 16 -type Palette bmp2:os2-palette4.bmp
convert "${source[@]}" -alpha off -colors 200 -type Palette bmp2:os2-palette8.bmp
convert "${source[@]}" -alpha off -type TrueColor bmp2:os2-rgb24.bmp

cat >decoded.txt <<LIST
rgba.png 8
rgb.png 8
grey.png 8
grey-alpha.png 8
palette.png 8
rgba16.png 16
rgb16.png 16
interlaced.png 8
interlaced16.png 16
palette1.png 8
palette1.bmp 8
palette4.bmp 8
palette8.bmp 8
rgb24.bmp 8
topdown24.bmp 8
topdown32.bmp 8
alpha32.bmp 8
zeroalpha32.bmp 8
os2-palette1.bmp 8
os2-palette4.bmp 8
os2-palette8.bmp 8
os2-rgb24.bmp 8
LIST
sed 's/$/ 8/' crafted-decoded.txt >>decoded.txt

convert "${source[@]}" -alpha off -colors 200 -type Palette -compress RLE bmp3:rle8.bmp
convert "${source[@]}" -alpha off jpg:photo.jpg
convert "${source[@]}" -alpha off -interlace JPEG jpg:progressive.jpg
convert "${source[@]}" -colorspace Gray -alpha off jpg:grey.jpg
convert "${source[@]}" gif:animation.gif
convert "${source[@]}" psd:layers.psd
echo rle8.bmp animation.gif layers.psd $(cat crafted-refused.txt) >refused.txt
