#!/usr/bin/env bash
# Plays a sound of the player's own in the standalone instrument, quits, and starts it again:
# the instrument must come back with that sound, and show it. The sound is made as a player
# makes it, in the window: the FQ1 sweep switched to its square route and the FREQUENCY knob
# turned with the mouse wheel. What the instrument keeps between runs is its last state in the framework's
# settings file; the second run, quit without a touch, must leave exactly the state the first
# left, and show exactly what the first showed: the siren section's controls and display, pixel
# for pixel. (Its preset screen above them names the factory sound last applied, which the
# session does not keep: after the restart it shows its plain caption.)
#
# Usage: restart-test.sh <standalone executable> <folder for the screenshots and the logs>
# Always runs on a virtual screen of its own (1920x1080), so that no other test's window lies over
# the pictures it compares.
set -euo pipefail

source "$(dirname "$0")/standalone-window.sh"
standalone_test_start "$0" "$@"

convert=convert
[ -x /usr/bin/convert ] && convert=/usr/bin/convert
compare=compare
[ -x /usr/bin/compare ] && compare=/usr/bin/compare

mkdir -p "$out"
home="$(mktemp -d)"
settings="$home/.config/Fenmarq Siren.settings"
app_pid=""

cleanup()
{
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill -9 "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

# Starts the instrument and sets `window`, `ex` and `ey` (the screen position of the editor's
# top-left corner, inside the window's one-pixel frame and 26-pixel title bar), and `close_x`,
# `close_y` (the middle of the title bar's close button, 14 pixels square and 12 from the end).
start()
{
    local log="$1"
    HOME="$home" "$app" >"$log" 2>&1 &
    app_pid=$!
    window="$(find_instrument_window 30 "$app_pid")" ||
        { cat "$log" >&2; fail "no window named \"Fenmarq Siren\" appeared within 30 s"; }

    local info
    info="$(xwininfo -id "$window")"
    local x y width
    x="$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")"
    y="$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")"
    width="$(awk '/^ *Width:/ { print $2 }' <<<"$info")"
    ex=$((x + 1))
    ey=$((y + 27))
    close_x=$((x + width - 1 - 12 - 7))
    close_y=$((y + 1 + 6 + 7))
}

# The mouse off the window (no hover light, no tooltip), then the siren section's picture, once it
# has stopped changing: on a busy machine the last paints may land late.
picture()
{
    local name="$1" previous=""
    xdotool mousemove --sync 1900 1060

    for _ in $(seq 60); do
        sleep 0.5
        import -window root "$out/$name.png"
        # The siren section at 100 % is 1424 x 216 design units at (8, 38) of the editor; its
        # controls and display lie below its 40-unit header.
        "$convert" "$out/$name.png" -crop "1424x176+$((ex + 8))+$((ey + 78))" +repage "$out/$name-siren.png"
        [ -n "$previous" ] && [ "$(differing "$previous" "$out/$name-siren.png")" = "0" ] && break
        previous="$out/$name-previous-siren.png"
        cp "$out/$name-siren.png" "$previous"
    done

    rm -f "$out/$name-previous-siren.png"
    echo "screenshot: $out/$name.png"
}

# Quits as a player does, with the window's close button (the framework saves the state first),
# and sets `state` to the state the instrument left in its settings file.
quit()
{
    # A click can be lost on a starved virtual screen; a player whose click did nothing clicks again.
    for _ in 1 2 3 4; do
        xdotool mousemove --sync "$close_x" "$close_y" click 1
        for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$app_pid" 2>/dev/null || break
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the instrument did not quit within 40 s of being asked four times"
    wait "$app_pid" || true
    app_pid=""
    [ -f "$settings" ] || fail "no settings file at $settings"
    state="$(grep -o 'name="filterState" val="[^"]*"' "$settings" || true)"
    [ -n "$state" ] || fail "no state in the settings file"
}

# The number of pixels in which two pictures differ by more than the given share of full scale.
differing()
{
    "$compare" -metric AE -fuzz "${3:-0}%" "$1" "$2" null: 2>&1 || true
}

# First run: a fresh home, so the instrument starts on its first factory sound.
start "$out/StandaloneRestart-before.log"
picture StandaloneRestart-fresh
xdotool mousemove --sync $((ex + 941)) $((ey + 159)) click 1            # the SWEEP route "SQ"
sleep 0.5
xdotool mousemove --sync $((ex + 68)) $((ey + 177))                    # the FQ1 FREQUENCY knob
for _ in 1 2 3 4 5 6; do xdotool click 4; sleep 0.1; done              # turned up
picture StandaloneRestart-before
quit
before="$state"

changed="$(differing "$out/StandaloneRestart-fresh-siren.png" "$out/StandaloneRestart-before-siren.png")"
[ "$changed" != "0" ] || fail "the route and the knob changed nothing in the siren section"

# Second run: the same home; nothing is touched.
start "$out/StandaloneRestart-after.log"
picture StandaloneRestart-after
quit
after="$state"

if [ "$after" != "$before" ]; then
    echo "$before" >"$out/StandaloneRestart-before.state"
    echo "$after" >"$out/StandaloneRestart-after.state"
    fail "the instrument restarted with another sound than it quit with (both states in $out)"
fi

# The window's scale on this screen is not a whole number, so a control that repainted alone
# (the knob turned, the route button clicked) leaves its edge pixels blended a few levels away
# from what a whole paint gives them. A knob at another angle, another read-out or another lit
# button differs by far more than the 4 % allowed here.
unlike="$(differing "$out/StandaloneRestart-before-siren.png" "$out/StandaloneRestart-after-siren.png" 4)"
echo "siren section pixels that differ after the restart: $unlike"
[ "$unlike" = "0" ] || fail "the siren section shows something else after the restart"

echo "PASS"
