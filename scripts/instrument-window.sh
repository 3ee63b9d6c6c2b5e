# Sourced by the window tests (scripts/window-test.sh on Linux, tests/windows/standalone-under-wine.sh
# under Wine): how the standalone application's window must look when it first shows.

# The window at 100 %: 1524 x 408 design units for the interface (the echo and reverb row
# collapsed), inside the window's own title bar and one-pixel frame. The screen must leave the
# interface's margins (16 x 60) around the full 538-unit height, or the instrument rightly starts
# at a smaller size.
editor_width=1524
editor_height=408
title_bar_height=26
frame=1

# ImageMagick's own convert, not a wrapper that may stand before it on the PATH.
convert=convert
[ -x /usr/bin/convert ] && convert=/usr/bin/convert

# Fails unless the display is large enough for the 100 % interface.
check_screen_size()
{
    local screen_width screen_height
    screen_width="$(xwininfo -root | awk '/^ *Width:/ { print $2 }')"
    screen_height="$(xwininfo -root | awk '/^ *Height:/ { print $2 }')"
    if [ "$screen_width" -lt $((editor_width + 16)) ] || [ "$screen_height" -lt $((538 + 60)) ]; then
        echo "FAIL: screen ${screen_width}x${screen_height} is too small for the 100 % interface" >&2
        return 1
    fi
}

# Measures the window (sets x, y, width and height), saves a screenshot of the screen, and fails
# unless the window has the 100 % size and shows the interface, not an empty frame: its area of
# the screenshot has detail, and the editor's near-black ground shows beside the sections. A busy
# machine may map the window before its first paint lands, so it looks again every half second
# for up to 30 s and reports what the last look found.
# Usage: check_instrument_window <X window id> <screenshot file>
check_instrument_window()
{
    local window="$1" screenshot="$2" found=1

    for _ in $(seq 60); do
        look_at_instrument_window "$window" "$screenshot" && found=0 && break
        sleep 0.5
    done

    echo "window $window: ${width}x${height} at $x,$y"
    echo "screenshot: $screenshot"
    [ "$found" -eq 0 ] || echo "FAIL: $window_problem" >&2
    return "$found"
}

# One look for check_instrument_window: sets x, y, width and height, saves the screenshot, and
# fails with what is wrong in `window_problem`.
look_at_instrument_window()
{
    local window="$1" screenshot="$2" info deviation ground
    info="$(xwininfo -id "$window")"
    x="$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")"
    y="$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")"
    width="$(awk '/^ *Width:/ { print $2 }' <<<"$info")"
    height="$(awk '/^ *Height:/ { print $2 }' <<<"$info")"
    import -window root "$screenshot"

    local expected_width=$((editor_width + 2 * frame))
    local expected_height=$((editor_height + title_bar_height + 2 * frame))
    if [ "$width" -ne "$expected_width" ] || [ "$height" -ne "$expected_height" ]; then
        window_problem="window is ${width}x${height}, expected ${expected_width}x${expected_height}"
        return 1
    fi

    deviation="$("$convert" "$screenshot" -crop "${width}x${height}+${x}+${y}" +repage -format '%[fx:standard_deviation]' info:)"
    ground="$("$convert" "$screenshot" -format "%[hex:p{$((x + frame + 4)),$((y + frame + title_bar_height + 201))}]" info:)"
    if awk "BEGIN { exit !($deviation < 0.02) }"; then
        window_problem="the window looks empty (detail $deviation)"
        return 1
    fi
    if [ "${ground:0:6}" != "111111" ]; then
        window_problem="the ground below the header is #$ground, expected #111111"
        return 1
    fi
}

# Ends the application started in the background, by its process id, if it still runs.
stop_application()
{
    local pid="$1"
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    fi
}
