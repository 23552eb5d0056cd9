#!/usr/bin/env bash
# End-to-end runs of the animation and pixel examples under Wine on the test
# run's X display, each checked by screenshots.
#   animation.sh bounce     BOUNCE.exe FRAME_REFERENCE.exe POST_CLOSE.exe
#   animation.sh mandelbrot MANDELBROT.exe FRAME_REFERENCE.exe
#   animation.sh pixelart   PIXELART.exe FRAME_REFERENCE.exe
#   animation.sh sprites    SPRITES.exe SPRITE_CHECK.exe SPRITE_PICTURES.exe
set -Eeuo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

mode=$1 program=$2 frame_reference=$3
name="$(basename "$program" .exe)"
work="$(mktemp -d "${TMPDIR:-/tmp}/graph-animation.XXXXXX")"
started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Starts the program and waits for its window; sets pid and window.
start_program() {
    (cd "$work" && exec "$(loader_for "$program")" "$program" </dev/null 2>/dev/null) &
    pid=$!
    started+=("$pid")
    has_window() { [[ -n "$(graph_window "$pid")" ]]; }
    wait_until 30 has_window || fail "$name showed no window"
    window="$(graph_window "$pid")"
}

reference() {
    wine "$frame_reference" "$@" 2>/dev/null || fail "the reference picture was not drawn"
}

# bounce's colours as ImageMagick writes them, and its ball's radius.
background="#102040" ball="#FFC020" radius=30

# A whole frame: nothing but the background and the ball's colour, and the
# ball's pixels fill exactly the box of one ball, exactly as one ball is drawn.
expect_whole_frame() {
    local shot=$1 colours box size
    colours="$(convert "$shot" -format %c histogram:info:- | grep -oE '#[0-9A-F]{6}' | sort | tr '\n' ' ')"
    [[ $colours == "$background $ball " || $colours == "$ball $background " ]] ||
        fail "a frame with other colours than the background and the ball: $colours"
    box="$(convert "$shot" -fill "$background" +opaque "$ball" -format %@ info:)"
    size="${box%%+*}"
    [[ $size == "$((2 * radius))x$((2 * radius))" ]] ||
        fail "the ball's pixels cover $box, not one ball of radius $radius"
    convert "$shot" -crop "$box" +repage "$work/ball-shot.png"
    [[ "$(differing_pixels "$work/ball-shot.png" "$work/ball.bmp")" == 0 ]] ||
        fail "the ball at $box is not a whole ball (kept in $shot)"
}

case $mode in
bounce)
    post_close=$4
    reference ball "$radius" "$(winpath "$work")\\ball.bmp"
    start_program
    # The window's own pixels are the truth: several screenshots while it moves.
    for i in 1 2 3 4 5; do
        shot_taken() { shoot "$(graph_window "$pid")" "$work/frame-$i.png"; }
        wait_until 10 shot_taken || fail "no screenshot of $name's window"
        expect_whole_frame "$work/frame-$i.png"
    done
    end_with_key "$pid" "$window" shift 0 "$name after Shift"
    start_program
    wine "$post_close" "$name.exe" 2>/dev/null || fail "WM_CLOSE could not be posted"
    expect_exit "$pid" 10 0 "$name after WM_CLOSE"
    ;;
mandelbrot)
    reference mandelbrot "$(winpath "$work")\\reference.bmp"
    start_program
    expect_picture "pid:$pid" "$work/reference.bmp" "$work/$name.png" 15
    end_with_key "$pid" "$window" shift 0 "$name after Shift"
    ;;
pixelart)
    # Zoom 3 would need 1440 rows: zoom 2 here, every canvas pixel a 2 x 2 block.
    reference pixelart "$(winpath "$work")\\art.bmp"
    convert "$work/art.bmp" -scale 200% "$work/zoom2.png"
    convert "$work/zoom2.png" -background black -gravity center -extent 1920x1080 \
        "$work/full.png"
    start_program
    read -r width height _ < <(geometry "$window")
    [[ "$width x $height" == "1280 x 960" ]] || fail "$name's window is $width x $height"
    expect_picture "pid:$pid" "$work/zoom2.png" "$work/zoom2-shot.png" 15
    focus "$window"
    xdotool key F11
    expect_picture "pid:$pid" "$work/full.png" "$work/full-shot.png" 15
    focus "$(graph_window "$pid")"
    xdotool key F11
    expect_picture "pid:$pid" "$work/zoom2.png" "$work/back-shot.png" 15
    end_with_key "$pid" "$(graph_window "$pid")" Escape 0 "$name after Esc"
    ;;
sprites)
    sprite_check=$3 sprite_pictures=$4
    wine "$sprite_pictures" "$(winpath "$work")" 2>/dev/null || fail "the pictures were not made"
    # The still part: the scenery, and the coin with its magenta keyed out.
    convert "$work/scenery.png" \( "$work/coin.bmp" -transparent "#FF00FF" \) \
        -geometry +300+200 -composite -depth 8 "rgb:$work/still.rgb"
    convert "$work/walker.png" -depth 8 "rgba:$work/walker.rgba"
    # The signs it composes, as it saves them.
    wine "$program" "$(winpath "$work")" 2>/dev/null || fail "the signs were not saved"
    for sign in left right; do
        convert "$work/sign-$sign.png" -depth 8 "rgba:$work/sign-$sign.rgba"
    done
    start_program
    for i in 1 2 3 4 5; do
        shot_taken() { shoot "$(graph_window "$pid")" "$work/frame-$i.png"; }
        wait_until 10 shot_taken || fail "no screenshot of $name's window"
        convert "$work/frame-$i.png" -depth 8 "rgb:$work/frame-$i.rgb"
        wine "$sprite_check" "$(winpath "$work/still.rgb")" "$(winpath "$work/walker.rgba")" \
            "$(winpath "$work/frame-$i.rgb")" "$(winpath "$work/sign-left.rgba")" 20 20 \
            "$(winpath "$work/sign-right.rgba")" 520 20 2>/dev/null ||
            { cp "$work/frame-$i.png" "$PWD/failed-sprites-frame.png"; fail "screenshot $i is not one whole frame"; }
    done
    end_with_key "$pid" "$window" shift 0 "$name after Shift"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok"
