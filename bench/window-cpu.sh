#!/usr/bin/env bash
# What the open window costs: the standalone instrument's processor time on a virtual screen at
# 100 %, in three scenes of `seconds` each: at rest (siren silent, nothing moving), sounding
# (TRIGGER held: the display, the meters and the level strips move) and in MIDI learn mode (every
# free control pulsing, siren silent). Reports, per scene, the message thread's share of one
# core and the whole process's, measured from /proc over the scene, and how many pixels of the
# window changed in half a second before it (0: nothing moves).
#
# Not a test: run it by hand on an otherwise quiet core, e.g.
#   bench/window-cpu.sh "build/FenmarqSiren_artefacts/Release/Standalone/Fenmarq Siren"
# Usage: window-cpu.sh <standalone executable> [seconds (20)] [core (7)]
#
# The standalone needs an audio device that takes its output in real time, or its audio callback
# never runs and nothing sounds: the script starts its own PulseAudio daemon with a null sink
# (which consumes audio at the real rate) and points ALSA's default device at it, all in a
# temporary home. Needs Xvfb, xdotool, ImageMagick, pulseaudio and libasound2-plugins.
set -euo pipefail

source "$(dirname "$0")/../scripts/standalone-window.sh"

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 <standalone executable> [seconds] [core]" >&2
    exit 2
fi

app="$1"
seconds="${2:-20}"
core="${3:-7}"

if [ ! -x "$app" ]; then
    echo "no standalone application at $app" >&2
    exit 1
fi

for tool in xdotool pulseaudio pactl import compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing (apt-get install xdotool pulseaudio libasound2-plugins imagemagick)" >&2
        exit 1
    fi
done

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

home="$(mktemp -d)"
pulse_pid=""
app_pid=""
cleanup()
{
    for pid in "$app_pid" "$pulse_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$home"
}
trap cleanup EXIT

export HOME="$home"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" "$home/.config"
chmod 700 "$XDG_RUNTIME_DIR"

cat >"$home/.asoundrc" <<'EOF'
pcm.!default { type pulse }
ctl.!default { type pulse }
EOF

pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit --disable-shm -n \
    -L "module-null-sink sink_name=silent" -L "module-native-protocol-unix" \
    >"$home/pulse.log" 2>&1 &
pulse_pid=$!

for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then
    echo "the PulseAudio daemon did not start:" >&2
    cat "$home/pulse.log" >&2
    exit 1
fi

taskset -c "$core" "$app" >"$home/app.log" 2>&1 &
app_pid=$!

window="$(standalone_window "$home/app.log")"

# Let the window settle and the audio device start.
sleep 3
if [ -z "$(pactl list short sink-inputs)" ]; then
    echo "the standalone opened no audio stream; its log:" >&2
    cat "$home/app.log" >&2
    exit 1
fi

# The window's own frame: one pixel, then a 26-pixel title bar above the interface.
editor_x=1
editor_y=27
# Keep the pointer off the interface, so no hover look changes what is drawn.
park_pointer() { xdotool mousemove 1900 1060; }
park_pointer

ticks_per_second="$(getconf CLK_TCK)"

# utime + stime of a /proc stat line (the fields after the command's closing parenthesis).
cpu_ticks() { sed 's/.*) //' "$1" | awk '{ print $12 + $13 }'; }

# How many pixels of the window change in half a second: 0 when nothing moves.
moving_pixels()
{
    local a="$home/a.png" b="$home/b.png"
    import -window "$window" "$a"
    sleep 0.5
    import -window "$window" "$b"
    compare -metric AE "$a" "$b" null: 2>&1 || true
}

measure()
{
    local scene="$1"
    local moving
    moving="$(moving_pixels)"
    local thread0 process0 thread1 process1
    thread0="$(cpu_ticks "/proc/$app_pid/task/$app_pid/stat")"
    process0="$(cpu_ticks "/proc/$app_pid/stat")"
    sleep "$seconds"
    thread1="$(cpu_ticks "/proc/$app_pid/task/$app_pid/stat")"
    process1="$(cpu_ticks "/proc/$app_pid/stat")"
    awk -v s="$scene" -v m="$moving" -v t=$((thread1 - thread0)) -v p=$((process1 - process0)) \
        -v hz="$ticks_per_second" -v secs="$seconds" \
        'BEGIN { printf "%-9s message thread %6.2f %%   process %6.2f %%   pixels moving in 0.5 s: %s\n",
                 s, 100 * t / (hz * secs), 100 * p / (hz * secs), m }'
}

echo "window cost over $seconds s per scene, standalone pinned to core $core"

measure "rest"

# The mouse holds the TRIGGER pad (SPACE would add the display server's key repeats, some
# twenty-five a second, to what is measured).
xdotool mousemove --window "$window" $((editor_x + 499)) $((editor_y + 306)) mousedown 1
sleep 1
measure "sounding"
xdotool mouseup 1
park_pointer
sleep 5 # the release and the echo's tail

xdotool mousemove --window "$window" $((editor_x + 1166 + 42)) $((editor_y + 9 + 10)) click 1
park_pointer
sleep 1
measure "learn"
