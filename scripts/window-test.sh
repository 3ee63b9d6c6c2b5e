#!/usr/bin/env bash
# Opens the standalone instrument in a real window on a virtual screen, as a player would see
# it: waits for its window, checks that it has the size of the 100 % interface with the echo and
# reverb row collapsed, and saves a screenshot for a person to look at.
#
# Usage: window-test.sh <standalone executable> <folder for the screenshot and the log>
# Always runs on a virtual screen of its own (1920x1080): the tests that open menus and windows
# on the shared screen run beside it.
set -euo pipefail

source "$(dirname "$0")/standalone-window.sh"

standalone_test_start "$0" "$@"

source "$(dirname "$0")/instrument-window.sh"
check_screen_size

mkdir -p "$out"
screenshot="$out/StandaloneWindow.png"
log="$out/StandaloneWindow.log"
rm -f "$screenshot"

# A fresh home: no settings file from an earlier run (window position, devices, last state).
home="$(mktemp -d)"
app_pid=""
cleanup()
{
    stop_application "$app_pid"
    rm -rf "$home"
}
trap cleanup EXIT

HOME="$home" "$app" >"$log" 2>&1 &
app_pid=$!

window="$(standalone_window "$log")"

if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "FAIL: the application quit after showing its window" >&2
    cat "$log" >&2
    exit 1
fi

check_instrument_window "$window" "$screenshot"

echo "PASS"
