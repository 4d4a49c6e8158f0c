#!/usr/bin/env bash
# Renders every dialog, the main window on its General and Advanced pages, the
# confirmation box and the progress window from the real Qt windows (offscreen,
# no display needed) into docs/screenshots/. Builds into build/ (or $1) first.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BENCH=OFF
fi
cmake --build "$build" --target tarvik-screenshots
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$build/tarvik-screenshots" docs/screenshots
