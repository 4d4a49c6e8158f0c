#!/usr/bin/env bash
# Packages the Windows program as the Linux packaging does: the shipped program
# (build-win/shipped/Tarvik.exe, stripped) followed by the package tag, CR LF
# and the BIOS image, written by the Windows tarvik-package.exe under Wine, with
# the driver files beside it. The program needs no DLL of its own.
# Usage: tools/package-windows.sh IMAGE [OUT_DIR] (OUT_DIR: build-win/package).
# TARVIK_WIN_BUILD names another Windows build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
image="${1:?usage: package-windows.sh IMAGE [OUT_DIR]}"
build="${TARVIK_WIN_BUILD:-build-win}"
out="${2:-$build/package}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

for f in "$build/shipped/Tarvik.exe" "$build/tarvik-package.exe" "$build/flash.sys" \
         "$build/TKVXD.VXD"; do
  [ -f "$f" ] || { echo "package-windows: $f is missing; build $build first" >&2; exit 1; }
done
mkdir -p "$out"
# The tool runs under Wine; it names its files the Windows way.
win() { winepath -w "$1" 2>/dev/null; }
wine "$build/tarvik-package.exe" "$(win "$build/shipped/Tarvik.exe")" "$(win "$image")" \
  "$(win "$out")\\Tarvik.exe"
cp "$build/flash.sys" "$build/TKVXD.VXD" "$out/"
echo "package-windows: $out/Tarvik.exe"
