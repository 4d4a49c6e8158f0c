#!/usr/bin/env bash
# The packaged Windows program's watch under Wine on its Win32 face: with a
# service site in setting.txt it goes to the notification area, polls a local
# http server over WinINet and offers the newer image it finds there (V3.4,
# not the V3.3 it carries); YES shows the main window and asks for
# confirmation; Enter programs the downloaded image and Enter at "Program
# Successfully" asks for the restart. The main window then stays open: Ctrl+Tab
# shows the Advanced page, Ctrl+Shift+Tab the General page, Escape ends the
# program. Screenshots (to $TARVIK_SHOTS): the offer with the icon, the main
# window's two pages.
# Usage: tools/x-session.sh tests/wine/win32-watch.sh [WIN_BUILD] [LINUX_BUILD]
source "$(dirname "$0")/common.sh" "$@"
readonly MAIN=" Tarvik V1.01.06 04/26/2001"

make_notebook
make_package
mkdir -p "$work/site"
"$linux_build/tarvik-image" build "$work/site/QN.bin" --version V3.4 \
  --serial NB4QN-00427-A010801 --release-date 08/01/01 --checksum 0x7400 \
  --flash-module 0x20020 >/dev/null
python3 tests/support/servers/http_server.py --root "$work/site" --log "$work/site.log" \
  >"$work/site.port" &
cleanups+=("kill $!")
wait_for 10 test -s "$work/site.port" || { echo "the site did not start" >&2; exit 1; }
printf '#FTPFILE=http://127.0.0.1:%s/QN.bin# #POLLINGTIME=1# #SHOWLOGO=0#' \
  "$(head -n1 "$work/site.port")" >"$work/pkg/setting.txt"

# The notification area (trayer's panel) shows an icon: more than its
# background's one colour.
panel_colours() {
  local tree geometry
  tree="$(xwininfo -root -tree)" || return 1
  geometry="$(grep -m1 '"panel"' <<<"$tree" |
    grep -o '[0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]*  +-\?[0-9]*+-\?[0-9]*$')" || return 1
  local size="${geometry%% *}" at="${geometry##* +}"
  import -window root -crop "${size%%+*}+${at%%+*}+${at#*+}" png:- |
    convert - -format %k info:
}
icon_shown() { local n; n="$(panel_colours)" && [ "$n" -gt 2 ]; }
icon_gone() { local n; n="$(panel_colours)" && [ "$n" -le 2 ]; }
# Pixels that differ between two pictures.
pixels_apart() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

check "the notification area starts empty" icon_gone
start_program

check "the icon appears in the notification area" wait_for 30 icon_shown
check "the main window stays hidden while watching" \
  test -z "$(xdotool search --onlyvisible --name "^$MAIN\$" 2>/dev/null)"
# The first poll falls within the first minute.
if offer="$(window_named 90 'Find New BIOS')"; then
  check "the watch offers the new BIOS" true
  shot win32-watch-offer
  keys_to "$offer" Return  # YES
  if confirm="$(window_named 30 Warning)"; then
    check "YES asks for confirmation" true
    keys_to "$confirm" Return
    if success="$(window_named 120 'Program Successfully')"; then
      check "the downloaded image was programmed" true
      keys_to "$success" Return
    else
      check "the downloaded image was programmed" false
    fi
  else
    check "YES asks for confirmation" false
  fi
else
  check "the watch offers the new BIOS" false
fi

if main="$(window_named 20 "$MAIN")"; then
  check "the main window is shown" true
  check "the icon leaves the notification area" wait_for 10 icon_gone
  sleep 1
  import -window "$main" "$work/general.png"
  shot win32-main-general
  keys_to "$main" ctrl+Tab
  sleep 1
  import -window "$main" "$work/advanced.png"
  shot win32-main-advanced
  check "Ctrl+Tab shows another page" test "$(pixels_apart "$work/general.png" "$work/advanced.png")" -gt 2000
  keys_to "$main" ctrl+shift+Tab
  sleep 1
  import -window "$main" "$work/general-again.png"
  check "Ctrl+Shift+Tab shows the General page again" \
    test "$(pixels_apart "$work/general.png" "$work/general-again.png")" -lt 500
  keys_to "$main" Escape
else
  check "the main window is shown" false
fi
wait_program
check_updated "$status" "$work/site/QN.bin" "the downloaded image" V3.4

report win32-watch "the packaged program's watch found V3.4 over WinINet and programmed it under Wine"
