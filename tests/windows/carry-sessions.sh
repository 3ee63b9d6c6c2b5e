#!/usr/bin/env bash
# A session carried from the Linux plug-in to the Windows one and back, as a project moves
# between machines: each build's host test restores the other's saved state and must save the
# same session document (FenmarqHostTest --carry-session).
#
# Usage: carry-sessions.sh <Linux FenmarqHostTest> <Windows FenmarqHostTest.exe> <folder> <Wine folder>
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 <Linux host test> <Windows host test .exe> <folder> <Wine folder>" >&2
    exit 2
fi

linux="$1"
windows="$2"
folder="$3"
prefix="$4"
wine_run="$(cd "$(dirname "$0")/../../scripts" && pwd)/wine-run.sh"

mkdir -p "$folder"
cd "$folder"
rm -f linux.session windows.session back.session

echo "--- saved by the Linux plug-in"
"$linux" --carry-session - linux.session
echo "--- restored and saved by the Windows plug-in"
"$wine_run" "$prefix" "$windows" --carry-session linux.session windows.session
echo "--- restored by the Linux plug-in"
"$linux" --carry-session windows.session back.session
