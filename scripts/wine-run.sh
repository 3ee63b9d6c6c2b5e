#!/usr/bin/env bash
# Runs a Windows program under Wine in the given Wine folder (made on first use), so that no
# run writes into the user's own; quiet, and asking for none of Wine's optional downloads.
#
# Usage: wine-run.sh <Wine folder> <program.exe> [arguments...]
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <Wine folder> <program.exe> [arguments...]" >&2
    exit 2
fi

export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine's .NET and browser engines are not installed and nothing here needs them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mscoree,mshtml="
wine=/usr/lib/wine/wine64

# Programs started side by side share the folder: the first makes it, the others wait. Wine's
# server and its system processes outlive the program that starts them, holding that program's
# output open, so a test runner would wait for them: they are started here, apart from it.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init </dev/null >/dev/null 2>&1
"$wine" wineboot </dev/null >/dev/null 2>&1 || true
# The programs run on virtual screens with no window manager. Wine, unless told so, waits for a
# manager's answer whenever it shows or hides a window, up to seconds each time for an answer
# that never comes: a menu opened and closed cost seconds of idle waiting.
if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
fi
flock -u 9
exec 9>&-

exec "$wine" "$@"
