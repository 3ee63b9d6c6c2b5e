#!/usr/bin/env bash
# Opens the standalone instrument in a real window on a virtual screen, as a player would see
# it: waits for its window, checks that it has the size of the 100 % interface with the echo and
# reverb row collapsed, and saves a screenshot for a person to look at.
#
# Usage: window-test.sh <standalone executable> <folder for the screenshot and the log>
# Uses the display in DISPLAY when there is one (a 1920x1080 screen or larger); otherwise starts
# its own virtual screen of that size.
set -euo pipefail

source "$(dirname "$0")/standalone-window.sh"

if [ $# -ne 2 ]; then
    echo "usage: $0 <standalone executable> <output folder>" >&2
    exit 2
fi

app="$1"
out="$2"

if [ ! -x "$app" ]; then
    echo "FAIL: the standalone application $app is not built" >&2
    exit 1
fi

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

# The window at 100 %: 1524 x 408 design units for the interface, inside the window's own title
# bar and one-pixel frame. The screen must leave the interface's margins (16 x 60) around the full 538-unit height,
# or the instrument rightly starts at a smaller size.
editor_width=1524
editor_height=408
title_bar_height=26
frame=1
screen_width="$(xwininfo -root | awk '/^ *Width:/ { print $2 }')"
screen_height="$(xwininfo -root | awk '/^ *Height:/ { print $2 }')"
if [ "$screen_width" -lt $((editor_width + 16)) ] || [ "$screen_height" -lt $((538 + 60)) ]; then
    echo "FAIL: screen ${screen_width}x${screen_height} is too small for the 100 % interface" >&2
    exit 1
fi

# ImageMagick's own convert, not a wrapper that may stand before it on the PATH.
convert=convert
[ -x /usr/bin/convert ] && convert=/usr/bin/convert

mkdir -p "$out"
screenshot="$out/StandaloneWindow.png"
log="$out/StandaloneWindow.log"
rm -f "$screenshot"

# A fresh home: no settings file from an earlier run (window position, devices, last state).
home="$(mktemp -d)"
app_pid=""
cleanup()
{
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT

HOME="$home" "$app" >"$log" 2>&1 &
app_pid=$!

window="$(standalone_window "$log")"

# Let the first paints land before measuring and taking the picture.
sleep 2
if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "FAIL: the application quit after showing its window" >&2
    cat "$log" >&2
    exit 1
fi

info="$(xwininfo -id "$window")"
width="$(awk '/^ *Width:/ { print $2 }' <<<"$info")"
height="$(awk '/^ *Height:/ { print $2 }' <<<"$info")"
echo "window $window: ${width}x${height}"

import -window root "$screenshot"
echo "screenshot: $screenshot"

expected_width=$((editor_width + 2 * frame))
expected_height=$((editor_height + title_bar_height + 2 * frame))
if [ "$width" -ne "$expected_width" ] || [ "$height" -ne "$expected_height" ]; then
    echo "FAIL: window is ${width}x${height}, expected ${expected_width}x${expected_height}" >&2
    exit 1
fi

# The window must show the interface, not an empty frame: its area of the screenshot has
# detail, and the editor's near-black ground shows beside the sections (a row without grain).
x="$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")"
y="$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")"
deviation="$("$convert" "$screenshot" -crop "${width}x${height}+${x}+${y}" +repage -format '%[fx:standard_deviation]' info:)"
ground="$("$convert" "$screenshot" -format "%[hex:p{$((x + frame + 4)),$((y + frame + title_bar_height + 201))}]" info:)"
echo "window detail: $deviation, ground: #$ground"
if awk "BEGIN { exit !($deviation < 0.02) }"; then
    echo "FAIL: the window looks empty" >&2
    exit 1
fi
if [ "${ground:0:6}" != "111111" ]; then
    echo "FAIL: the ground below the header is #$ground, expected #111111" >&2
    exit 1
fi

echo "PASS"
