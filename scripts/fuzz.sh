#!/usr/bin/env bash
# fuzz.sh [COUNT [SEED]]: builds the picture decoder's and the WAV reader's
# fuzz harnesses natively
# with AddressSanitizer and UndefinedBehaviorSanitizer (the fuzz preset), makes
# its seed corpus (every kind of PNG and BMP the library reads, the formats it
# refuses and the crafted files with faults) and feeds DecodePicture the seeds
# and COUNT mutated inputs from SEED (default 200000 from 1). Then the same
# harness without sanitizers runs the seeds and the first 2,000 of those
# inputs under valgrind's memcheck, which sees what the sanitizers cannot: a
# pixel read from memory the file never defined. Then both runs again for
# DecodeSound, from WAV files of every kind (sox's and the harness's own).
# Fails on any sanitizer or memcheck report, crash, decode past the memory
# counter's limit, or sound that is neither well-formed nor empty.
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
corpus="$dir/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$dir/tests/fuzz/picture_fuzz" make "$corpus"
bash tests/pictures/make-pictures.sh "$corpus"
"$dir/tests/fuzz/picture_fuzz" run "$corpus" "$count" "$seed"
valgrind --quiet --error-exitcode=1 --exit-on-first-error=yes \
    "$dir/tests/fuzz/picture_fuzz_plain" run "$corpus" "$((count < 2000 ? count : 2000))" "$seed"

sounds="$dir/sound-corpus"
rm -rf "$sounds" && mkdir -p "$sounds"
"$dir/tests/fuzz/sound_fuzz" make "$sounds"
for kind in "8 unsigned-integer 1" "8 unsigned-integer 2" "16 signed-integer 1" \
    "16 signed-integer 2" "24 signed-integer 2" "32 signed-integer 1" "32 floating-point 2"; do
    read -r bits encoding channels <<<"$kind"
    for container in wav wavpcm; do
        sox -n -r 22050 -c "$channels" -b "$bits" -e "$encoding" -t "$container" \
            "$sounds/$bits-$encoding-$channels-$container.wav" synth 0.005 whitenoise 2>/dev/null
    done
done
"$dir/tests/fuzz/sound_fuzz" run "$sounds" "$count" "$seed"
valgrind --quiet --error-exitcode=1 --exit-on-first-error=yes \
    "$dir/tests/fuzz/sound_fuzz_plain" run "$sounds" "$((count < 2000 ? count : 2000))" "$seed"
