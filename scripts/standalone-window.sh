# Sourced by the scripts that drive the standalone instrument on a screen.

# Prints the id of the standalone's window once it shows, waiting 30 s at most; when none
# shows, prints the application's log (the file named by $1) and fails.
standalone_window()
{
    local log="$1" window
    window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Fenmarq Siren$' | head -n 1 || true)"

    if [ -z "$window" ]; then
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
