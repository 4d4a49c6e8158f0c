#!/usr/bin/env bash
# Installs what the Windows build and its tests need on Debian 12 (run as
# root) when something is missing: the MinGW-w64 cross compiler, Wine (64-bit),
# the GoogleTest sources (built by the cross compiler) and what builds
# libsodium from Debian's source package (tools/build-libsodium-win.sh, run
# here), then configures build-win/ (or the directory given as $1) and builds;
# with --install-only it only installs and builds libsodium. tools/setup.sh calls it when
# TARVIK_WINDOWS=1, tools/test-windows.sh with --install-only.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(ccache g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64 googletest cmake ninja-build
          file dpkg-dev autoconf automake libtool make python3-pefile)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

tools/build-libsodium-win.sh
[ "${1:-}" = --install-only ] && exit 0
build="${1:-build-win}"
source tools/compiler-cache.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTARVIK_PLATFORM=win32 -DTARVIK_WITH_QT=OFF
fi
cmake --build "$build" -j2
