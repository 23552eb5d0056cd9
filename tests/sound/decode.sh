#!/usr/bin/env bash
# decode.sh SCENARIO WORK_DIR [EMULATOR...]: makes WAV files of every kind
# LoadSound reads with sox (8-, 16-, 24- and 32-bit PCM and 32-bit float, mono
# and stereo, plain and WAVE_FORMAT_EXTENSIBLE, several rates) and checks that
# the library decodes each to the stated rules applied to the file's own
# samples as sox dumps them; then that sox reads what SaveSound writes as the
# samples it was given.
set -uo pipefail
scenario=$1 work=$2
shift 2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
run() { "$@" "$scenario" "${args[@]}" >>scenario.log 2>&1 </dev/null; }

# The format tag at byte 20: 1 PCM, 3 float, fffe extensible.
tag() { od -An -t x2 -j 20 -N 2 "$1" | tr -d ' '; }

status=0
: >list.txt
# name: bits encoding channels rate container expected-tag
while read -r name bits encoding channels rate container expected; do
    sox_encoding=signed-integer
    [[ $encoding == unsigned ]] && sox_encoding=unsigned-integer
    [[ $encoding == float ]] && sox_encoding=floating-point
    # Full-scale noise and a tone that clips: every bit of the samples moves.
    sox -n -r "$rate" -c "$channels" -b "$bits" -e "$sox_encoding" -t "$container" "$name.wav" \
        synth 0.25 whitenoise synth 0.25 sine mix 700 gain 2 2>>sox.log ||
        { echo "sox cannot write $name" >&2; status=1; continue; }
    [[ $(tag "$name.wav") == "$expected" ]] ||
        { echo "$name.wav: format tag $(tag "$name.wav"), not $expected" >&2; status=1; }
    sox "$name.wav" -t raw "$name.raw" 2>>sox.log || { echo "sox cannot dump $name" >&2; status=1; }
    echo "$name.wav $name.raw $bits $encoding $channels $rate" >>list.txt
done <<'KINDS'
u8-mono 8 unsigned 1 8000 wav 0001
u8-stereo 8 unsigned 2 11025 wav 0001
s16-mono 16 signed 1 22050 wav 0001
s16-stereo 16 signed 2 44100 wav 0001
s24-mono-extensible 24 signed 1 48000 wav fffe
s24-stereo-extensible 24 signed 2 96000 wav fffe
s24-stereo-plain 24 signed 2 44100 wavpcm 0001
s32-mono-extensible 32 signed 1 192000 wav fffe
s32-stereo-extensible 32 signed 2 32000 wav fffe
s32-mono-plain 32 signed 1 16000 wavpcm 0001
f32-mono 32 float 1 44100 wav 0003
f32-stereo 32 float 2 48000 wav 0003
KINDS
args=(check list.txt)
run "$@" || status=1

args=(save saved.wav saved.expected)
if run "$@"; then
    sox saved.wav -t raw -e signed-integer -b 16 saved.raw 2>>sox.log
    [[ $(soxi -r saved.wav) == 32000 && $(soxi -c saved.wav) == 2 ]] ||
        { echo "saved.wav: sox reads $(soxi -r saved.wav) Hz, $(soxi -c saved.wav) channels" >&2; status=1; }
    cmp saved.raw saved.expected || { echo "saved.wav: sox reads other samples" >&2; status=1; }
else
    echo "SaveSound failed" >&2
    status=1
fi
((status)) && cat scenario.log sox.log >&2
exit "$status"
