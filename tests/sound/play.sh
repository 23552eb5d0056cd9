#!/usr/bin/env bash
# play.sh CASE SCENARIO WORK_DIR AUDIO [EMULATOR...]: runs one case of the
# playback scenario in a Wine prefix of its own whose audio driver is AUDIO
# ("alsa", or "none" for no device at all), with an ALSA configuration of the
# case's own: the default device is ALSA's file plugin over the null device,
# which writes the stream it is given, raw, to WORK_DIR/CASE/out.raw.
set -Eeuo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

case=$1 scenario=$2 audio=$4
work=$3/$case
shift 4
rm -rf "$work" && mkdir -p "$work"
cd "$work"

prefix="$(isolated_prefix)"
driver=alsa
[[ $audio == none ]] && driver=""
printf '\n[Software\\\\Wine\\\\Drivers] 1700000000\n"Audio"="%s"\n' "$driver" >>"$prefix/user.reg"
export WINEPREFIX="$prefix"
trap 'wineserver -k 2>/dev/null; rm -rf "$prefix"' EXIT

cat >asound.conf <<CONF
pcm.!default { type file; slave.pcm "null"; file "$work/out.raw"; format "raw" }
pcm.null { type null }
CONF
export ALSA_CONFIG_PATH="$work/asound.conf"

inputs=()
case $case in
wav)
    sox -n -r 44100 -c 2 -b 16 -e signed-integer input.wav synth 0.5 whitenoise synth 0.5 sine mix 300 \
        gain -1 2>/dev/null
    sox input.wav -t raw input.raw
    inputs=("$(winpath input.wav)" "$(winpath input.raw)")
    ;;
end_*) inputs=("$(winpath ended.txt)") ;;
esac

run() { "$@" "$scenario" "$case" "$(winpath out.raw)" "${inputs[@]}" </dev/null 2>>wine.log; }
case $case in
end_*)
    # The exit is timed from the moment main returns: GraphStop's bound.
    run "$@" &
    pid=$!
    wait_until 30 test -e ended.txt || fail "main did not return"
    expect_exit "$pid" 5 0 "the program ending while sounds play"
    echo "ended with 0 within 5 s of main's return"
    ;;
*) run timeout 60 "$@" || fail "case $case (see $work)" ;;
esac
