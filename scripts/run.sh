#!/usr/bin/env bash
# Builds the instrument (Release), installs the VST3 bundle into ~/.vst3 and starts the standalone application.
# With --windows, cross-builds both deliverables for 64-bit Windows instead and says where they are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
windows=false
[ "${1:-}" = "--windows" ] && windows=true
if $windows; then "$root/scripts/setup-deps.sh" --windows; else "$root/scripts/setup-deps.sh"; fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

if $windows; then
    build="$root/build-windows"
    "$root/scripts/windows-libraries.sh" "$build/windows-libraries" "$(nproc)"
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
    cmake --build "$build" --target FenmarqSiren_Standalone FenmarqSiren_VST3 -j"$(nproc)"
    artefacts="$build/FenmarqSiren_artefacts/Release"
    echo
    echo "Windows (64-bit) standalone application: $artefacts/Standalone/Fenmarq Siren.exe"
    echo "  (one file: copy it anywhere on the Windows machine and start it)"
    echo "Windows (64-bit) VST3 plug-in: $artefacts/VST3/Fenmarq Siren.vst3"
    echo "  (a folder: copy it whole into C:\\Program Files\\Common Files\\VST3)"
    exit 0
fi

build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$build" --target FenmarqSiren_Standalone FenmarqSiren_VST3 -j"$(nproc)"

artefacts="$build/FenmarqSiren_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Fenmarq Siren.vst3"
cp -r "$artefacts/VST3/Fenmarq Siren.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Fenmarq Siren.vst3"

exec "$artefacts/Standalone/Fenmarq Siren"
