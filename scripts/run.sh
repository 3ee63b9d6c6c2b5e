#!/usr/bin/env bash
# Builds the instrument (Release), installs the VST3 bundle into ~/.vst3 and starts the standalone application.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"

build="$root/build"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$build" --target FenmarqSiren_Standalone FenmarqSiren_VST3 -j"$(nproc)"

artefacts="$build/FenmarqSiren_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Fenmarq Siren.vst3"
cp -r "$artefacts/VST3/Fenmarq Siren.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Fenmarq Siren.vst3"

exec "$artefacts/Standalone/Fenmarq Siren"
