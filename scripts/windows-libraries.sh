#!/usr/bin/env bash
# Builds the libraries the framework's image code needs for 64-bit Windows, from Debian's own
# source packages, as static libraries with the project's MinGW-w64 toolchain: libpng (the
# instrument's logos are PNG) and libjpeg (the framework's image loader includes it; nothing of
# ours reads JPEG). Debian ships a Windows build of zlib only (libz-mingw-w64-dev).
#
# Usage: windows-libraries.sh <install folder> [jobs]
# Does nothing when the folder already holds this version of both. Needs deb-src lines
# (scripts/setup-deps.sh --windows adds them).
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 <install folder> [jobs]" >&2
    exit 2
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="$1"
jobs="${2:-$(nproc)}"
toolchain="$root/cmake/x86_64-w64-mingw32.cmake"
zlib=/usr/x86_64-w64-mingw32/lib/libz.a

versions="$(apt-cache showsrc libpng1.6 libjpeg-turbo | awk '/^Package:/ { p = $2 } /^Version:/ { print p, $2 }' | sort -u)"
if [ -f "$prefix/versions" ] && [ "$(cat "$prefix/versions")" = "$versions" ]; then
    exit 0
fi

work="$prefix.src"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
cd "$work"
# The package's newest source in the suites listed; the download is checked against Debian's keys.
apt-get source -qq libpng1.6 libjpeg-turbo >/dev/null 2>&1 || apt-get source libpng1.6 libjpeg-turbo

# Only the static library of each, no tools or tests; zlib is linked static like everything else.
cmake -S libpng1.6-*/ -B png -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >/dev/null
cmake --build png -j"$jobs" --target png_static >/dev/null
cp png/libpng16.a "$prefix/lib/libpng.a"
cp libpng1.6-*/png.h libpng1.6-*/pngconf.h png/pnglibconf.h "$prefix/include/"

# The framework's JPEG code reads the library's internals (jpegint.h); no SIMD (it needs an
# assembler, and the instrument decodes no JPEG).
cmake -S libjpeg-turbo-*/ -B jpeg -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF >/dev/null
cmake --build jpeg -j"$jobs" --target jpeg-static >/dev/null
cp jpeg/libjpeg.a "$prefix/lib/"
cp libjpeg-turbo-*/{jpeglib.h,jmorecfg.h,jerror.h,jpegint.h} "$prefix/include/"
# The library's Windows "boolean" is unsigned char, which windows.h declares too, so its header
# leaves the name out once windows.h is read. The framework includes the header inside a
# namespace of its own, after windows.h, and needs the name there: in C++ it is declared again
# (the same type, which C++ allows).
sed 's|^#ifndef __RPCNDR_H__ .*$|#if !defined(__RPCNDR_H__) \|\| defined(__cplusplus)|' jpeg/jconfig.h >"$prefix/include/jconfig.h"
grep -q '^#if !defined(__RPCNDR_H__) || defined(__cplusplus)$' "$prefix/include/jconfig.h"

cd /
rm -rf "$work"
echo "$versions" >"$prefix/versions"
echo "Built for Windows into $prefix:"
sed 's/^/  /' "$prefix/versions"
