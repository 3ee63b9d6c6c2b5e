#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
# With --windows, also what the Windows cross build and its tests under Wine need: the MinGW-w64
# compilers, Debian's Windows build of zlib, Wine, and the source packages' lines for the
# libraries built from source (scripts/windows-libraries.sh).
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache clang clang-format libclang-rt-14-dev
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev zlib1g-dev libpng-dev libjpeg-dev
    libgtest-dev libgmock-dev
    fonts-urw-base35
    xvfb xdotool x11-utils imagemagick
)
windows=false
if [ "${1:-}" = "--windows" ]; then
    windows=true
    # Wine loads the X libraries it draws with at run time, so they are named here.
    packages+=(
        g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev dpkg-dev
        wine64 libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxrender1 libxxf86vm1
    )
fi

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The Windows libraries are built from the release's source packages: the release's own suites,
# as the binary lines name them (the security suite's sources are not on every mirror).
sources=/etc/apt/sources.list.d/fenmarq-deb-src.sources
need_sources=false
if $windows && ! apt-cache showsrc libpng1.6 2>/dev/null | grep -q '^Package:'; then
    need_sources=true
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: $codename $codename-updates" \
        "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $SUDO tee "$sources" >/dev/null
fi

if [ ${#missing[@]} -gt 0 ] || $need_sources; then
    [ ${#missing[@]} -gt 0 ] && echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    [ ${#missing[@]} -gt 0 ] &&
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
exit 0
