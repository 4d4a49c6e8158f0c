#!/usr/bin/env bash
# The packaged Windows program under Wine on its Win32 face (real USER32
# windows), on the X server tools/x-session.sh gives it: the V3.1 notebook is
# updated to the V3.3 demo image, the confirmation answered with Enter, as is
# "Program Successfully" (the restart). Screenshots of the main window with the
# confirmation, the programming window when it is caught, and the success box
# go to $TARVIK_SHOTS (when set). The checks are those of the console run
# (console-update.sh).
# Usage: tools/x-session.sh tests/wine/win32-face.sh [WIN_BUILD] [LINUX_BUILD]
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
win_build="$(cd "${1:-build-win}" && pwd)"
linux_build="$(cd "${2:-build}" && pwd)"
shots="${TARVIK_SHOTS:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="${WINEPREFIX:-$work/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
has() { grep -qF -- "$2" "$1"; }
win() { winepath -w "$1" 2>/dev/null; }
# Waits (at most $1 seconds) for a visible window named $2; prints its id.
window_named() {
  local deadline=$((SECONDS + $1)) id
  while [ $SECONDS -lt "$deadline" ]; do
    id="$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -1 || true)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.2
  done
  return 1
}
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }

wineboot -i >/dev/null 2>&1 || true
machine="$work/machine"
wine "$win_build/tarvik-machine.exe" create "$(win "$machine")" >"$work/create.txt" 2>&1
wine "$win_build/tarvik-machine.exe" show "$(win "$machine")" >"$work/before.txt" 2>&1
check "the notebook starts at V3.1" has "$work/before.txt" "V3.1"

"$linux_build/tarvik-image" demo-image "$work/demo.bin" >/dev/null
TARVIK_WIN_BUILD="$win_build" tools/package-windows.sh "$work/demo.bin" "$work/pkg" >/dev/null
printf '#SHOWLOGO=0#' >"$work/pkg/setting.txt"
[ -z "$shots" ] || mkdir -p "$shots"

(cd "$work/pkg" && TARVIK_MACHINE="$(win "$machine")" timeout 300 wine ./Tarvik.exe \
  >"$work/output.txt" 2>&1; echo $? >"$work/status") &
program=$!

if confirm="$(window_named 90 Warning)"; then
  check "the confirmation was asked" true
  sleep 1  # the main window behind it finishes painting
  shot win32-confirmation
  xdotool windowactivate --sync "$confirm" >/dev/null 2>&1 || true
  xdotool key Return
  if progress="$(window_named 20 Programming)"; then
    shot win32-programming
    echo "note: the programming window was caught ($progress)"
  fi
  if success="$(window_named 120 'Program Successfully')"; then
    check "the success box was shown" true
    shot win32-success
    xdotool windowactivate --sync "$success" >/dev/null 2>&1 || true
    xdotool key Return
  else
    check "the success box was shown" false
  fi
else
  check "the confirmation was asked" false
fi
wait "$program" || true
status="$(cat "$work/status" 2>/dev/null || echo none)"

check "exit status 0 (was $status)" test "$status" = 0
check "the ROM holds the image" cmp -s "$machine/rom.bin" "$work/demo.bin"
check "the restart was requested" test -s "$machine/restart.log"
wine "$win_build/tarvik-machine.exe" show "$(win "$machine")" >"$work/after.txt" 2>&1
check "the notebook shows V3.3" has "$work/after.txt" "V3.3"

if [ "$failures" != 0 ]; then
  echo "--- program output" && tr -d '\r' <"$work/output.txt"
  echo "win32-face: $failures check(s) failed" >&2
  exit 1
fi
echo "win32-face: the packaged program updated V3.1 to V3.3 on its Win32 face under Wine"
