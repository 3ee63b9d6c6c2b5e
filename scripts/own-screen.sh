#!/usr/bin/env bash
# Runs a test program that drives menus and windows with the display's pointer and keyboard
# focus on a virtual screen of its own, so that no other test's window, started beside it on the
# shared screen, takes the focus and closes its menus. Without a display (the sanitizer stage)
# the program runs as it is, and such tests skip themselves.
# Usage: own-screen.sh <program> [arguments...]
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
fi

exec "$@"
