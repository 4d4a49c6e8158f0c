# Sourced by the scripts in tests/wine: the packaged Windows program under Wine
# against a simulated notebook. Sets root, win_build and linux_build (the
# scripts' two arguments: build-win and build), a work folder removed at exit
# with the notebook ($machine) and a Wine prefix, and the helpers below.
# $TARVIK_SHOTS names a folder for screenshots (none when unset).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"
win_build="$(cd "${1:-build-win}" && pwd)"
linux_build="$(cd "${2:-build}" && pwd)"
shots="${TARVIK_SHOTS:-}"
[ -z "$shots" ] || mkdir -p "$shots"
work="$(mktemp -d)"
cleanups=()
finish_work() {
  local c
  for c in "${cleanups[@]}"; do eval "$c" || true; done
  # A prefix of our own: its server goes first, or it writes into it still.
  if [[ "$WINEPREFIX" == "$work"/* ]]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish_work EXIT
export WINEPREFIX="${WINEPREFIX:-$work/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
machine="$work/machine"

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
has() { grep -qF -- "$2" "$1"; }
win() { winepath -w "$1" 2>/dev/null; }
# Waits (at most $1 seconds) until the command in the remaining arguments succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then return 1; fi
    sleep 0.2
  done
}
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
# Activates window $1 and types the keys that follow.
keys_to() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key "${@:2}"
}
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }

# A new notebook at V3.1 in $machine.
make_notebook() {
  wineboot -i >/dev/null 2>&1 || true
  wine "$win_build/tarvik-machine.exe" create "$(win "$machine")" >"$work/create.txt" 2>&1
  check "the notebook starts at V3.1" notebook_shows "V3.1"
}
notebook_shows() {
  wine "$win_build/tarvik-machine.exe" show "$(win "$machine")" >"$work/show.txt" 2>&1
  has "$work/show.txt" "$1"
}
# The demo image (V3.3) as $work/demo.bin, packaged with the program in $work/pkg.
make_package() {
  "$linux_build/tarvik-image" demo-image "$work/demo.bin" >/dev/null
  TARVIK_WIN_BUILD="$win_build" tools/package-windows.sh "$work/demo.bin" "$work/pkg" >/dev/null
}
# Starts the packaged program in the background on the Win32 face; its exit
# status goes to $work/status, its output to $work/output.txt; sets program.
start_program() {
  (cd "$work/pkg" && TARVIK_MACHINE="$(win "$machine")" timeout 300 wine ./Tarvik.exe \
    >"$work/output.txt" 2>&1; echo $? >"$work/status") &
  program=$!
}
# Waits for the program started by start_program; sets status (its exit status).
wait_program() {
  wait "$program" || true
  status="$(cat "$work/status" 2>/dev/null || echo none)"
}
# The checks of a run that updated the notebook: exit status $1 is 0, the ROM
# holds the image file $2 (described as $3), the restart was recorded and the
# notebook shows version $4.
check_updated() {
  check "exit status 0 (was $1)" test "$1" = 0
  check "the ROM holds $3" cmp -s "$machine/rom.bin" "$2"
  check "the restart was requested" test -s "$machine/restart.log"
  check "the notebook shows $4" notebook_shows "$4"
}
# Ends the script: the failed checks and the program's output, or the line $2.
report() {  # report NAME SUCCESS_LINE
  if [ "$failures" != 0 ]; then
    echo "--- program output" && tr -d '\r' <"$work/output.txt"
    echo "$1: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$1: $2"
}
