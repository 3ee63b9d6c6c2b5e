# Sourced by the scripts that drive the standalone instrument on a screen.

# Prints the id of the first visible window named "Fenmarq Siren" (of the process given, if one
# is), looking again every half second until the given seconds have passed; fails when none
# showed by then. xdotool's search dies with BadWindow when a window it is walking vanishes, as
# applications make and drop windows while they start and menus come and go: a failed search is
# only a reason to look again, and the deadline alone fails it.
# Usage: find_instrument_window <seconds> [process id]
find_instrument_window()
{
    local deadline=$((SECONDS + $1)) window
    local search=(xdotool search --onlyvisible)
    [ -n "${2:-}" ] && search+=(--pid "$2")
    search+=(--name '^Fenmarq Siren$')

    while :; do
        window="$("${search[@]}" 2>/dev/null | head -n 1 || true)"
        [ -n "$window" ] && echo "$window" && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.5
    done
}

# Prints the id of the standalone's window once it shows, waiting 30 s at most; when none
# shows, prints the application's log (the file named by $1) and fails.
standalone_window()
{
    local log="$1" window

    if ! window="$(find_instrument_window 30)"; then
        echo "FAIL: no window named \"Fenmarq Siren\" appeared within 30 s" >&2
        cat "$log" >&2
        return 1
    fi

    echo "$window"
}

# Checks the two arguments every standalone test takes (the application and the folder for its
# pictures and logs) and sets `app` and `out`; then runs the calling script again on a virtual
# screen of its own (1920x1080), where no other test's window or menu lies over the instrument's.
# Called as: standalone_test_start "$0" "$@"
standalone_test_start()
{
    local script="$1"
    shift

    if [ $# -ne 2 ]; then
        echo "usage: $script <standalone executable> <output folder>" >&2
        exit 2
    fi

    app="$1"
    out="$2"

    if [ ! -x "$app" ]; then
        echo "FAIL: the standalone application $app is not built" >&2
        exit 1
    fi

    if [ -z "${FENMARQ_OWN_SCREEN:-}" ]; then
        FENMARQ_OWN_SCREEN=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$script" "$@"
    fi
}
