#!/usr/bin/env bash
# fuzz.sh [COUNT [SEED]]: builds the picture decoder's fuzz harness natively
# with AddressSanitizer and UndefinedBehaviorSanitizer (the fuzz preset), makes
# its seed corpus (every kind of PNG and BMP the library reads, and the formats
# it refuses) and feeds DecodePicture COUNT mutated inputs from SEED (default
# 200000 from 1). Fails on any sanitizer report, crash or decode past the
# memory counter's limit. First checks the "over" composition exhaustively.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
count=${1:-200000}
seed=${2:-1}
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

dir="$(build_dir fuzz)"
cmake --preset fuzz -B "$dir" >/dev/null
cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" -- --no-print-directory -s \
    >/dev/null
"$dir/tests/fuzz/over_check"
corpus="$dir/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$dir/tests/fuzz/picture_fuzz" make "$corpus"
bash tests/pictures/make-pictures.sh "$corpus"
"$dir/tests/fuzz/picture_fuzz" run "$corpus" "$count" "$seed"
