#!/usr/bin/env bash
# Set-up, build and every test; in a build without sanitizers also the
# end-to-end tests of the Qt face on a real X server (tests/x11, run once:
# TARVIK_X_TESTS=0 leaves them out).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
tools/setup.sh "$build" "$@"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$build" --output-on-failure -j2 --timeout 600

if grep -q '^TARVIK_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" || [ "${TARVIK_X_TESTS:-1}" = 0 ]; then
  echo "Qt face on a real X server: not in this build"
else
  timeout 900 tools/x-session.sh tests/x11/qt-face.sh "$build"
fi
