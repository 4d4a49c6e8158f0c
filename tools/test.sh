#!/usr/bin/env bash
# Set-up, build and every test; in a build without sanitizers also the
# end-to-end tests of the Qt face on a real X server (tests/x11, run once:
# TARVIK_X_TESTS=0 leaves them out).
# A runtime directory it has to make for the tests is removed again when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
tools/setup.sh "$build" "$@"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
  chmod 700 "$XDG_RUNTIME_DIR"
fi
ctest --test-dir "$build" --output-on-failure -j2 --timeout 600

if grep -q '^TARVIK_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" || [ "${TARVIK_X_TESTS:-1}" = 0 ]; then
  echo "Qt face on a real X server: not in this build"
else
  status=0
  timeout 900 tools/x-session.sh tests/x11/qt-face.sh "$build" || status=$?
  exit "$status"
fi
