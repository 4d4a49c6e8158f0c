#!/usr/bin/env bash
# Takes the README's pictures: every dialog, the main window on its General and
# Advanced pages, the confirmation box, the progress window and the program's
# icon in the notification area, from the real Qt windows on a real X server
# (tools/x-session.sh: Xvfb, openbox with its Clearlooks theme, trayer), frames
# and title bars included, into docs/screenshots/. Builds into build/ (or $1) first.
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
X_SESSION_THEME=Clearlooks QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" \
  tools/x-session.sh "$build/tarvik-screenshots" docs/screenshots
