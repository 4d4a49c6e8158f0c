#!/usr/bin/env bash
# Runs a command on a real X server of its own: Xvfb on a free display, the
# openbox window manager (tests/x11/openbox: the tests' theme, or the theme
# named by X_SESSION_THEME, e.g. Clearlooks) and trayer as the notification
# area. All three are ended when the command ends.
#   tools/x-session.sh COMMAND [ARGS...]
# The command sees DISPLAY; its exit status is the script's. X_SESSION_DISPLAY=N
# takes display :N instead of a free one. When the server,
# the window manager or the tray does not start, the script ends with 3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
session="$(mktemp -d)"
pids=()
finish() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$session"
}
trap finish EXIT

# Waits (at most $1 seconds) until the command in the remaining arguments succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then return 1; fi
    sleep 0.1
  done
}

# Xvfb chooses a free display and writes its number (X_SESSION_DISPLAY names one).
# -noreset: by default the server resets when its last client leaves, and a
# client connecting during that reset (openbox right after the xdpyinfo probe)
# was refused the display.
Xvfb ${X_SESSION_DISPLAY:+":$X_SESSION_DISPLAY"} -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp -noreset \
  3>"$session/display" \
  2>"$session/xvfb.log" &
pids+=($!)
wait_for 10 test -s "$session/display" || { echo "Xvfb did not start" >&2; cat "$session/xvfb.log" >&2; exit 3; }
export DISPLAY=":$(head -n1 "$session/display")"
wait_for 10 xdpyinfo ||
  { echo "Xvfb does not answer on $DISPLAY" >&2; cat "$session/xvfb.log" >&2; exit 3; }

mkdir -p "$session/home"
sed "s|<name>TarvikTest</name>|<name>${X_SESSION_THEME:-TarvikTest}</name>|" \
  "$root/tests/x11/openbox/rc.xml" >"$session/rc.xml"
# openbox announces itself on the root window once it manages windows. On a
# loaded machine that took longer than a fixed 10 s, and a second openbox
# started then only competed with the first: wait for the one process until it
# announces itself or ends (at most 60 s).
HOME="$session/home" XDG_DATA_HOME="$root/tests/x11/openbox" XDG_CONFIG_HOME="$session/home" \
  XDG_CACHE_HOME="$session/home" \
  openbox --config-file "$session/rc.xml" >"$session/openbox.log" 2>&1 &
openbox_pid=$!
pids+=("$openbox_pid")
openbox_up() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
  kill -0 "$openbox_pid" 2>/dev/null || return 2
  return 1
}
openbox_ready() { openbox_up; [ $? != 1 ]; }
if ! wait_for 60 openbox_ready || ! openbox_up; then
  echo "openbox did not start" >&2
  cat "$session/openbox.log" "$session/xvfb.log" >&2
  exit 3
fi

trayer --edge top --align right --widthtype pixel --width 200 --height 32 \
  --SetDockType true --transparent false >"$session/trayer.log" 2>&1 &
pids+=($!)
wait_for 10 sh -c "xwininfo -root -tree | grep -q '\"panel\"'" ||
  { echo "trayer did not start" >&2; cat "$session/trayer.log" >&2; exit 3; }

# The command runs in the background so that a termination signal reaches this
# script at once; the server, window manager and tray then go with the command.
"$@" &
pids=("$!" "${pids[@]}")
trap 'exit 143' TERM INT
status=0
wait "${pids[0]}" || status=$?
exit "$status"
