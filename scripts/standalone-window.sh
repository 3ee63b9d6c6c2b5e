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
