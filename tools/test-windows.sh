#!/usr/bin/env bash
# The Windows build's checks: configures and builds build-win/ (MinGW-w64;
# tools/setup-windows.sh installs what it needs), checks that our headers
# compile after <windows.h>, checks what the shipped program's file says about
# itself (tools/check-windows-pe.py), runs the unit tests under Wine through
# ctest and the packaged program's end-to-end runs (tests/wine: the console face
# and the restore package it writes, the Win32 face, the watch against a local
# site; they take their images from the Linux build in build/). Each step says
# how long it took. Usage: tools/test-windows.sh [BUILD_DIR] [-DOPTION=VALUE...]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-win}"
shift || true

export WINEPREFIX="${WINEPREFIX:-$PWD/$build/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

step() {  # step NAME COMMAND...
  local start=$SECONDS
  echo "== $1"
  "${@:2}"
  echo "== $1: $((SECONDS - start)) s"
}

source tools/compiler-cache.sh
configure() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTARVIK_PLATFORM=win32 \
      -DTARVIK_WITH_QT=OFF "$@"
  elif [ $# -gt 0 ]; then
    cmake -S . -B "$build" "$@"
  fi
}

step "install" tools/setup-windows.sh --install-only
step "configure $build" configure "$@"
step "build $build" cmake --build "$build" -j2
step "PE32+ program" sh -c "file '$build/Tarvik.exe' | grep -q 'PE32+'"
# What the shipped program says about itself, read back from its file: the
# subsystem, the DLLs it imports, the manifest, the version and the icon.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
step "resources of the shipped program" tools/check-windows-pe.py "$build/shipped/Tarvik.exe" \
  "$version" res/tarvik.ico
step "headers after <windows.h>" tools/check-windows-names.sh
# The prefix is made without a display; its server is ended before the tests,
# whose windows need a server started on their X display.
step "prefix" sh -c 'wineboot -i >/dev/null 2>&1 || true; wineserver -k 2>/dev/null || true; wineserver -w'
# The USER32 face's tests make real windows: without a display they get an X
# server of their own. Each test notebook gets a registry of its own
# (os/win32/Registry.cpp).
x_session=()
[ -n "${DISPLAY:-}" ] || x_session=(tools/x-session.sh)
step "unit tests under Wine" "${x_session[@]}" env TARVIK_REGISTRY_PER_NOTEBOOK=1 \
  ctest --test-dir "$build" -j2 --output-on-failure --timeout 600
if [ ! -x build/tarvik-image ]; then
  step "Linux tools for the demo image" cmake --build build -j2 --target tarvik-image
fi
# The packaging tool refuses a shipped program too large for a package (its
# image must lie within 2 MiB of the program's file); the runs then fail.
step "packaged program under Wine" tests/wine/console-update.sh "$build" build
step "packaged program on the Win32 face under Wine" "${x_session[@]}" \
  tests/wine/win32-face.sh "$build" build
step "packaged program's watch under Wine" "${x_session[@]}" \
  tests/wine/win32-watch.sh "$build" build
