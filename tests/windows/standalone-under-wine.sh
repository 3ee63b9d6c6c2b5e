#!/usr/bin/env bash
# Plays the Windows standalone instrument under Wine, as a player would: starts it, finds its
# window and checks that its first frame shows the interface (Wine shows a window's first frame
# only: the framework paints on the display's vertical blank, which Wine never reports), holds
# the TRIGGER pad with the mouse and lets go, listening to what the instrument sends to Wine's
# audio (an ALSA device that writes a file), then closes the window and checks that the
# application quit by itself and saved its state.
#
# Usage: standalone-under-wine.sh <Fenmarq Siren.exe> <output folder> <Wine folder>
# Needs an X display (DISPLAY) of at least 1920x1080 with no window manager, as xvfb-run gives.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 <Fenmarq Siren.exe> <output folder> <Wine folder>" >&2
    exit 2
fi

exe="$1"
out="$2"
prefix="$3"
wine_run="$(cd "$(dirname "$0")/../../scripts" && pwd)/wine-run.sh"

if [ ! -f "$exe" ]; then
    echo "FAIL: the standalone application $exe is not built" >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "FAIL: no display (run under xvfb-run -a -s \"-screen 0 1920x1080x24\")" >&2
    exit 1
fi

source "$(dirname "$0")/../../scripts/instrument-window.sh"
source "$(dirname "$0")/../../scripts/standalone-window.sh"
check_screen_size

mkdir -p "$out"
screenshot="$out/WindowsStandaloneWindow.png"
log="$out/WindowsStandaloneWindow.log"
rm -f "$screenshot"

# Wine's audio goes to the ALSA device named in the home folder's .asoundrc: here one that
# writes 16-bit stereo frames at 48 kHz to a file, at the pace of Wine's own audio clock.
home="$(mktemp -d)"
audio="$home/output.raw"
cat >"$home/.asoundrc" <<EOF
pcm.!default { type plug; slave { pcm "recorder"; format S16_LE; rate 48000; channels 2 } }
pcm.recorder { type file; slave.pcm "null"; file "$audio"; format "raw" }
EOF

# A fresh start: no settings from an earlier run (devices, window position, last state).
"$wine_run" "$prefix" cmd /c exit >/dev/null 2>&1 || true
appdata="$(ls -d "$prefix"/drive_c/users/*/AppData/Roaming | head -n 1)"
settings="$appdata/Fenmarq Siren/Fenmarq Siren.settings"
rm -f "$settings"

app_pid=""
cleanup()
{
    stop_application "$app_pid"
    rm -rf "$home"
}
trap cleanup EXIT

HOME="$home" "$wine_run" "$prefix" "$exe" >"$log" 2>&1 &
app_pid=$!

fail()
{
    echo "FAIL: $*" >&2
    cat "$log" >&2
    exit 1
}

window="$(find_instrument_window 90)" || fail "no window named \"Fenmarq Siren\" appeared within 90 s"
kill -0 "$app_pid" 2>/dev/null || fail "the application quit after showing its window"

# The first frame (a window at 100 %, as on Linux) is the interface, not an empty window.
check_instrument_window "$window" "$screenshot" || fail "the first frame under Wine"

# Peak level (0..32767) of the last half second the instrument has sent to the audio device.
recent_peak()
{
    local frames=24000 size
    size="$(stat -c %s "$audio" 2>/dev/null || echo 0)"
    [ "$size" -ge $((frames * 4)) ] || { echo 0; return; }
    tail -c $((frames * 4)) "$audio" | od -An -v -t d2 -w4 |
        awk '{ for (i = 1; i <= NF; ++i) { v = $i < 0 ? -$i : $i; if (v > p) p = v } } END { print p + 0 }'
}

# Waits up to the given seconds for the recent peak to satisfy the comparison; prints the peak.
wait_for_level()
{
    local seconds="$1" comparison="$2" peak=0
    for _ in $(seq $((seconds * 4))); do
        peak="$(recent_peak)"
        if awk "BEGIN { exit !($peak $comparison) }"; then
            echo "$peak"
            return 0
        fi
        sleep 0.25
    done
    echo "$peak"
    return 1
}

for _ in $(seq 120); do
    [ "$(stat -c %s "$audio" 2>/dev/null || echo 0)" -ge 96000 ] && break
    sleep 0.25
done
[ "$(stat -c %s "$audio" 2>/dev/null || echo 0)" -ge 96000 ] || fail "no sound reached Wine's audio device within 30 s"
before="$(recent_peak)"
echo "output peak before playing: $before"
[ "$before" -lt 33 ] || fail "the instrument sounds before anything is played (peak $before)"

# TRIGGER, the pads' second group, at (498, 298) of the 100 % interface.
pad_x=$((x + frame + 498))
pad_y=$((y + frame + title_bar_height + 298))
# A press can be lost on a starved virtual screen; a player whose press did nothing presses again.
for press in 1 2 3; do
    xdotool mousemove --sync "$pad_x" "$pad_y" mousedown 1
    held="$(wait_for_level 10 '>= 3277')" && break
    xdotool mouseup 1
    [ "$press" -lt 3 ] || fail "holding TRIGGER sounds nothing, pressed three times (peak $held)"
done
echo "output peak while TRIGGER is held: $held"
sleep 1
xdotool mouseup 1
let_go=$SECONDS

# Letting go closes the gate: the siren decays over its release and the echo and the spring
# ring out, so within a few seconds the output is near silence (-50 dB). A release that never
# reached the instrument leaves the siren sounding at full level.
released="$(wait_for_level 12 '< 104')" || fail "the siren still sounds 12 s after TRIGGER was let go (peak $released)"
echo "output peak $((SECONDS - let_go)) s after TRIGGER was let go: $released"

# Closing the window quits the application, which saves its state on the way out.
for _ in 1 2 3; do
    xdotool mousemove --sync $((x + width - frame - 13)) $((y + frame + title_bar_height / 2)) click 1
    for _ in $(seq 60); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.25; done
    kill -0 "$app_pid" 2>/dev/null || break
done
kill -0 "$app_pid" 2>/dev/null && fail "the application did not quit within 45 s of its window's close button, clicked three times"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the application quit with status $status"
grep -q 'name="filterState"' "$settings" 2>/dev/null || fail "no state saved in $settings"
echo "state saved in $(basename "$settings")"

echo "PASS"
