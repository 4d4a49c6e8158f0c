#!/usr/bin/env bash
# End-to-end tests of the packaged program's Qt face on a real X server, run
# inside tools/x-session.sh (Xvfb, openbox with the theme in tests/x11/openbox,
# trayer as the notification area):
#   tools/x-session.sh tests/x11/qt-face.sh [BUILD_DIR [CASE...]]
# Each case packages nothing anew: Tarvik.exe (build/shipped/Tarvik, QUILLMAR,
# the demo image) runs in a folder of its own on a fresh simulated notebook,
# driven with xdotool as a person would (real X11 key codes and clicks) and
# checked with window queries (xdotool search, xwininfo, xprop) and
# screenshots (ImageMagick's import). Every wait has a deadline.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
: "${DISPLAY:?run inside tools/x-session.sh}"
magick=/usr/bin/convert  # ImageMagick's, whatever else is on the PATH

# No X client may hold a case up: each call has its own deadline.
xdotool() { timeout 10 xdotool "$@"; }
xwininfo() { timeout 10 xwininfo "$@"; }
xprop() { timeout 10 xprop "$@"; }
import() { timeout 20 import "$@"; }

work="$(mktemp -d)"
program_pid=""
helper_pid=""
other_pid=""
site_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
  [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
checks=0
case_name=""
fail() {
  echo "FAILED [$case_name]: $*" >&2
  failures=$((failures + 1))
}
check() {  # check MESSAGE COMMAND...
  local message="$1"
  shift
  checks=$((checks + 1))
  "$@" || fail "$message"
}

# --- the package, made once ---------------------------------------------------------

"$build/tarvik-image" demo-image "$work/demo.bin" >/dev/null || exit 1
"$build/tarvik-package" "$build/shipped/Tarvik" "$work/demo.bin" "$work/Tarvik.exe" >/dev/null ||
  exit 1
image_sum="$(sha256sum <"$work/demo.bin")"

# --- a case: a notebook, a folder, the running program ------------------------------------

# new_case NAME SETTINGS [machine.ini KEY=VALUE...]
new_case() {
  case_name="$1"
  local settings="$2"
  shift 2
  dir="$work/$case_name"
  machine="$dir/machine"
  mkdir -p "$dir/run"
  "$build/tarvik-machine" create "$machine" >/dev/null || fail "cannot create the notebook"
  local pair
  for pair in "$@"; do
    sed -i "s/^${pair%%=*}=.*/$pair/" "$machine/machine.ini"
  done
  cp "$work/Tarvik.exe" "$build/flash.sys" "$build/TKVXD.VXD" "$dir/run/"
  printf '%s' "$settings" >"$dir/run/setting.txt"
  rom_before="$(rom_sum)"
}

rom_sum() { sha256sum <"$machine/rom.bin"; }

start_program() {
  (cd "$dir/run" && exec env QT_QPA_PLATFORM=xcb TARVIK_MACHINE="$machine" ./Tarvik.exe \
    >"$dir/output.txt" 2>&1) &
  program_pid=$!
}

# Waits (at most $1 seconds) until the command in the remaining arguments succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    if ((SECONDS >= deadline)); then return 1; fi
    sleep 0.1
  done
}

# The program's visible window whose caption is exactly $1 (first found), or nothing.
find_window() {
  xdotool search --all --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null | head -n1
}
has_window() { [ -n "$(find_window "$1")" ]; }
# wait_window CAPTION SECONDS: sets $window to the window's id.
wait_window() {
  window=""
  wait_for "$2" has_window "$1" && window="$(find_window "$1")"
  [ -n "$window" ]
}
# Whether the window with that caption is gone (or never was).
no_window() { ! has_window "$1"; }

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
# Ends the case: the program must end by itself within $1 seconds.
expect_program_end() {
  if ! wait_for "$1" program_ended; then
    fail "the program did not end within $1 s"
    kill "$program_pid" 2>/dev/null
    wait_for 5 program_ended || kill -KILL "$program_pid" 2>/dev/null
  fi
  wait "$program_pid" 2>/dev/null
  program_pid=""
}

# Gives the window the keyboard focus (as a click on it would); xdotool's own
# wait for the focus is bounded.
focus() {
  timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null ||
    timeout 5 xdotool windowfocus --sync "$1"
}
# Focuses the window and sends keys to it.
keys_to() {
  local target="$1"
  shift
  focus "$target"
  xdotool key --delay 60 "$@"
}

# --- window-manager hints -------------------------------------------------------------

# The program's icon (32 x 32) on the window.
has_icon() { xprop -id "$1" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (32 x 32)'; }

# window_type WINDOW TYPE: the first type the window gives is _NET_WM_WINDOW_TYPE_<TYPE>.
window_type() {
  local seen
  seen="$(xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null)"
  [[ "$seen" == *"= _NET_WM_WINDOW_TYPE_$2"* ]] || { echo "  $seen" >&2; return 1; }
}

# dialog_hints WINDOW: a dialog to the window manager: its type, functions that
# name neither minimise nor maximise (_MOTIF_WM_HINTS: flags, functions, ...;
# function bits 0x01 all, 0x08 minimise, 0x10 maximise), no maximise action,
# and the program's icon.
dialog_hints() {
  local motif flags functions actions
  window_type "$1" DIALOG || return 1
  motif="$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null)"
  read -r flags functions _ <<<"$(sed 's/.*= *//; s/,/ /g' <<<"$motif")"
  if ! (((${flags:-0} & 1) && !(${functions:-1} & 0x19))); then
    echo "  $motif" >&2
    return 1
  fi
  actions="$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)"
  [[ "$actions" != *MAXIMIZE* ]] || { echo "  $actions" >&2; return 1; }
  has_icon "$1" || { echo "  no icon" >&2; return 1; }
}

# transient_for WINDOW OWNER: the window manager keeps WINDOW in front of OWNER.
transient_for() {
  local seen
  seen="$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null)"
  [ "$(printf '%d' "$(grep -o '0x[0-9a-f]*' <<<"$seen")" 2>/dev/null)" = "$2" ] ||
    { echo "  $seen (owner $2)" >&2; return 1; }
}
# is_modal WINDOW: _NET_WM_STATE_MODAL in the window's state.
is_modal() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MODAL; }

# above WINDOW OTHER: WINDOW is stacked above OTHER (_NET_CLIENT_LIST_STACKING
# lists the managed windows bottom to top).
above() {
  local order w position=0 mine=-1 theirs=-1
  order="$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*# //; s/,/ /g')"
  for w in $order; do
    [ "$(printf '%d' "$w")" = "$1" ] && mine=$position
    [ "$(printf '%d' "$w")" = "$2" ] && theirs=$position
    position=$((position + 1))
  done
  ((mine > theirs && theirs >= 0)) || { echo "  stacking: $order" >&2; return 1; }
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# The window that has the keyboard (openbox's active window).
active_window() { xdotool getactivewindow 2>/dev/null; }

# --- geometry and pictures ------------------------------------------------------------

# frame_geometry WINDOW: sets fx fy fw fh (the frame on screen) and ftop (title bar height).
frame_geometry() {
  local info x y w h extents left right top bottom
  info="$(xwininfo -id "$1")" || return 1
  x="$(awk '/Absolute upper-left X/{print $NF}' <<<"$info")"
  y="$(awk '/Absolute upper-left Y/{print $NF}' <<<"$info")"
  w="$(awk '/^ *Width:/{print $NF}' <<<"$info")"
  h="$(awk '/^ *Height:/{print $NF}' <<<"$info")"
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')"
  read -r left right top bottom <<<"$extents"
  [ -n "$bottom" ] || return 1
  fx=$((x - left))
  fy=$((y - top))
  fw=$((w + left + right))
  fh=$((h + top + bottom))
  ftop=$top
}

# title_shot WINDOW FILE: the window's title bar as drawn on screen.
title_shot() {
  frame_geometry "$1" || return 1
  import -window root -crop "${fw}x${ftop}+${fx}+${fy}" +repage "$2" 2>/dev/null
}

# Width in pixels of what the window manager drew of the caption: the test theme
# draws the caption in white on a label of its own colour.
drawn_caption_width() {
  local label
  label="$("$magick" "$1" -fill black +opaque '#004000' -trim -format '%wx%h%X%Y' info: 2>/dev/null)"
  [ -n "$label" ] || return 1
  "$magick" "$1" -crop "$label" +repage -fill black +opaque '#ffffff' -trim -format '%w' info: \
    2>/dev/null
}

# The width the caption takes when the window manager draws it whole: measured
# on a window wide enough for any caption (cached per caption).
declare -A whole_width
reference_window() {
  xdotool search --all --onlyvisible --classname '^tarvik-reference$' 2>/dev/null | head -n1
}
has_reference_window() { [ -n "$(reference_window)" ]; }
whole_caption_width() {
  local caption="$1"
  if [ -z "${whole_width[$caption]:-}" ]; then
    local ref drawn=""
    xmessage -title "$caption" -name tarvik-reference \
      "$(printf '%0.sW' $(seq 1 90))" >/dev/null 2>&1 &
    helper_pid=$!
    ref=""
    wait_for 10 has_reference_window && ref="$(reference_window)"
    # Measured once the window manager has drawn the title.
    [ -n "$ref" ] && wait_for 10 caption_drawn "$ref" 2 && whole_width[$caption]="$drawn"
    kill "$helper_pid" 2>/dev/null
    wait "$helper_pid" 2>/dev/null
    helper_pid=""
    wait_for 10 sh -c "! xdotool search --all --onlyvisible --classname '^tarvik-reference\$' >/dev/null 2>&1"
  fi
  echo "${whole_width[$caption]:-0}"
}

# caption_drawn WINDOW WIDTH: the window's title bar on screen shows at least
# WIDTH pixels of caption (sets drawn).
caption_drawn() {
  title_shot "$1" "$work/title-$1.png" || return 1
  drawn="$(drawn_caption_width "$work/title-$1.png")"
  [ "${drawn:-0}" -ge "$2" ]
}

# caption_fits WINDOW CAPTION: the title bar shows the whole caption. The frame
# is drawn once the window is mapped and may be drawn again as the box settles.
caption_fits() {
  local whole drawn=""
  whole="$(whole_caption_width "$2")"
  if [ "$whole" -le 1 ] || ! wait_for 10 caption_drawn "$1" "$whole"; then
    echo "  \"$2\": drawn ${drawn:-0} px of $whole px, frame ${fw:-?} px wide at ${fx:-?},${fy:-?}" >&2
    return 1
  fi
}

# click_close_box WINDOW: a left click on the close box of the window's title
# bar: the rightmost button picture (the test theme draws them in grey).
click_close_box() {
  local shot="$work/close.png" columns right left
  title_shot "$1" "$shot" || return 1
  # One value per column of the title bar: how much grey the column holds.
  columns="$("$magick" "$shot" -fill black +opaque '#909090' -fill white -opaque '#909090' \
    -scale "${fw}x1!" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' '/^[0-9]/ && $4 > 0 {print $1}')"
  right="$(tail -n1 <<<"$columns")"
  [ -n "$right" ] || return 1
  # The close box's columns: the run of grey columns that ends at the right.
  left="$right"
  while grep -qx "$((left - 1))" <<<"$columns"; do left=$((left - 1)); done
  xdotool mousemove "$((fx + (left + right) / 2))" "$((fy + ftop / 2))" click 1
}

# Pixels of the progress bar's chunk colour in a screenshot of the window.
bar_pixels() {
  "$magick" "$1" -fuzz 20% -fill '#ff00ff' -opaque "$2" -fuzz 0 -fill black +opaque '#ff00ff' \
    -fill white -opaque '#ff00ff' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}

# Pixels of pure white in a screenshot: the General page's three lists show
# much white, the Advanced page's check boxes little.
white_pixels() {
  "$magick" "$1" -fill black +opaque '#ffffff' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
# page_shown WINDOW PAGE: the window shows the General page (at least half the
# white of the first screenshot, general.png) or the Advanced page (less).
page_shown() {
  local now general
  import -window "$1" "$work/page.png" 2>/dev/null || return 1
  now="$(white_pixels "$work/page.png")"
  general="$(white_pixels "$work/general.png")"
  case "$2" in
    General) [ "$((2 * ${now:-0}))" -ge "${general:-1}" ] ;;
    Advanced) [ "$((2 * ${now:-0}))" -lt "${general:-0}" ] ;;
  esac
}

# The notification area's icon of the program: its window, which trayer embeds
# in its panel. Sets ix iy (its middle on screen). trayer docks a new icon at
# the panel's left end first and moves it to the right end (the session's
# --align right) a moment later: only an icon at the right end is found.
find_tray_icon() {
  local tree panel line size abs w h px pw
  tree="$(xwininfo -root -tree)" || return 1
  panel="$(grep -m1 '"panel"' <<<"$tree")"
  line="$(awk '/"panel"/{p=1; next} p && /"Tarvik": \(/{print; exit}' <<<"$tree")"
  [ -n "$panel" ] && [ -n "$line" ] || return 1
  size="$(grep -o '[0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]*' <<<"$line" | head -n1)"
  abs="$(grep -o ' +-\?[0-9]*+-\?[0-9]*$' <<<"$line")"
  w="${size%%x*}"
  h="${size#*x}"
  h="${h%%+*}"
  abs="${abs# +}"
  ix=$((${abs%%+*} + w / 2))
  iy=$((${abs#*+} + h / 2))
  pw="$(grep -o '[0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]*' <<<"$panel" | head -n1)"
  pw="${pw%%x*}"
  px="$(grep -o ' +-\?[0-9]*+-\?[0-9]*$' <<<"$panel")"
  px="${px# +}"
  px="${px%%+*}"
  [ "$w" -gt 1 ] && [ "$h" -gt 1 ] && [ $((px + pw - ${abs%%+*} - w)) -le 4 ]
}

# --- cases ------------------------------------------------------------------------------

readonly MAIN=" Tarvik V1.01.06 04\\/26\\/2001"
readonly HELP="Tarvik"  # the usage box's caption: the program's base name
readonly NO_SITE="#FTPFILE=http://127.0.0.1:9/QN.bin# #SHOWLOGO=0#"

# The watch mode's icon is in the notification area; a double-click brings the
# window back, and its pending automatic run asks for confirmation.
case_tray_double_click() {
  new_case tray-double-click "$NO_SITE"
  start_program
  check "the icon appears in the notification area" wait_for 20 find_tray_icon
  check "the main window stays hidden while watching" no_window "$MAIN"
  xdotool mousemove "$ix" "$iy" click --repeat 2 --delay 80 1
  check "a double-click shows the main window" wait_window "$MAIN" 10
  check "the automatic run asks for confirmation" wait_window "Warning" 15
  if [ -n "$window" ]; then
    check "the confirmation's caption fits" caption_fits "$window" "Warning"
    keys_to "$window" Escape
  fi
  expect_program_end 20
  check "the ROM is unchanged" test "$(rom_sum)" = "$rom_before"
}

# A right click asks whether to exit; Yes ends the program.
case_tray_right_click() {
  new_case tray-right-click "$NO_SITE"
  start_program
  check "the icon appears in the notification area" wait_for 20 find_tray_icon
  xdotool mousemove "$ix" "$iy" click 3
  check "a right click asks about the exit" wait_window "Tarvik message" 15
  if [ -n "$window" ]; then
    check "the question's caption fits" caption_fits "$window" "Tarvik message"
    check "the question is a dialog with the program's icon" dialog_hints "$window"
    keys_to "$window" alt+n  # No by its letter
    check "Alt+N answers No" wait_for 10 no_window "Tarvik message"
    check "and the program goes on watching" kill -0 "$program_pid"
    xdotool mousemove "$ix" "$iy" click 3
    check "a second right click asks again" wait_window "Tarvik message" 15
  fi
  if [ -n "$window" ]; then
    keys_to "$window" Return  # Yes is the default button
  fi
  expect_program_end 15
  check "the ROM is unchanged" test "$(rom_sum)" = "$rom_before"
}

# The setup password typed on the keyboard reaches the BIOS as scan codes.
case_password() {
  local typed="$1" accepted="$2"
  new_case "password-$typed" "#CHECKPASSWORD=1# #SHOWLOGO=0#" setup_password=abc7
  start_program
  check "the password is asked" wait_window "Password Check" 20
  [ -n "$window" ] || { expect_program_end 1; return; }
  check "the password dialog is a dialog with the program's icon" dialog_hints "$window"
  focus "$window"
  xdotool type --delay 80 "$typed"
  xdotool key Return
  if [ "$accepted" = yes ]; then
    check "the right password shows the main window" wait_window "$MAIN" 20
    check "and its automatic run asks" wait_window "Warning" 15
    [ -n "$window" ] && keys_to "$window" Escape
  else
    check "a wrong password is refused" wait_window "Check Password" 20
    if [ -n "$window" ]; then
      check "the refusal's caption fits" caption_fits "$window" "Check Password"
      keys_to "$window" Return
    fi
    check "the main window is never shown" no_window "$MAIN"
  fi
  expect_program_end 15
  check "the ROM is unchanged" test "$(rom_sum)" = "$rom_before"
}

# Escape, the close box and Alt+F4 cancel the confirmation: the ROM is unchanged.
case_cancel_confirmation() {
  local how="$1"
  new_case "cancel-$how" "#SHOWLOGO=0#"
  start_program
  check "the confirmation is asked" wait_window "Warning" 20
  [ -n "$window" ] || { expect_program_end 1; return; }
  case "$how" in
    escape) keys_to "$window" Escape ;;
    alt-f4) keys_to "$window" alt+F4 ;;
    close-box) check "the close box is on the title bar" click_close_box "$window" ;;
  esac
  check "the confirmation goes" wait_for 10 no_window "Warning"
  check "no programming starts" no_window "Programming"
  expect_program_end 15
  check "the ROM is unchanged" test "$(rom_sum)" = "$rom_before"
}

# The progress bar moves while the BIOS programs the flash ROM; the ROM then
# holds the new image.
case_progress() {
  new_case progress "#SHOWLOGO=0#" program_seconds=8
  start_program
  check "the confirmation is asked" wait_window "Warning" 20
  [ -n "$window" ] || { expect_program_end 1; return; }
  check "the confirmation is a dialog with the program's icon" dialog_hints "$window"
  local main
  main="$(find_window "$MAIN")"
  check "the main window is a normal window" window_type "$main" NORMAL
  check "the main window has the program's icon" has_icon "$main"
  keys_to "$window" Return  # OK is the default button
  check "the progress window shows" wait_window "Programming" 20
  if [ -n "$window" ]; then
    check "the progress window is a dialog with the program's icon" dialog_hints "$window"
    sleep 1
    import -window "$window" "$work/progress-1.png" 2>/dev/null
    sleep 1
    import -window "$window" "$work/progress-2.png" 2>/dev/null
    # The chunk is drawn in the palette's highlight colour.
    local first second
    first="$(bar_pixels "$work/progress-1.png" '#308cc6')"
    second="$(bar_pixels "$work/progress-2.png" '#308cc6')"
    echo "  progress bar: $first px, a second later $second px" >&2
    check "the bar moves between two screenshots a second apart" \
      test "${second:-0}" -gt "${first:-0}"
    check "the progress window is transient for the main window" transient_for "$window" "$main"
    check "the progress window is modal" is_modal "$window"
    # A click on the main window's title bar (left of its buttons) during the write.
    if frame_geometry "$main"; then
      xdotool mousemove "$((fx + 40))" "$((fy + ftop / 2))" click 1
      sleep 1
      check "after a click on the main window's title bar the progress window stays above it" \
        above "$window" "$main"
      check "and stays visible" viewable "$window"
    else
      fail "the main window's frame is not found"
    fi
  fi
  check "the success dialog follows" wait_window "Program Successfully" 30
  if [ -n "$window" ]; then
    check "the success dialog is a dialog with the program's icon" dialog_hints "$window"
    keys_to "$window" Escape  # as "No"
  fi
  expect_program_end 20
  check "the ROM holds the new image" test "$(rom_sum)" = "$image_sum"
}

# Boxes shown before or beside the window name the failed step in their caption.
case_box_captions() {
  new_case open-driver "#SHOWLOGO=0#" fail=driver_open
  start_program
  check "the driver failure is reported" wait_window "Open Driver" 20
  [ -n "$window" ] && check "\"Open Driver\" fits" caption_fits "$window" "Open Driver"
  [ -n "$window" ] && check "a box before any window is a dialog with the program's icon" \
    dialog_hints "$window"
  local box
  for box in 1 2 3 4; do  # every box of the failed start-up (there are few)
    [ -n "$window" ] || break
    keys_to "$window" Return
    wait_for 5 no_window "Open Driver"
    window="$(find_window "Open Driver")"
  done
  expect_program_end 15

  new_case check-power "#SHOWLOGO=0# #CHECKPOWER=1#" battery_percent=10
  start_program
  # The battery is checked before the confirmation.
  check "the battery check fails" wait_window "Check Power" 20
  if [ -n "$window" ]; then
    check "\"Check Power\" fits" caption_fits "$window" "Check Power"
    keys_to "$window" Return
  fi
  expect_program_end 15
  check "the ROM is unchanged" test "$(rom_sum)" = "$rom_before"
}

# The watch's own update that is cancelled leaves the main window open: Ctrl+Tab
# shows the Advanced page, Ctrl+Shift+Tab the General page again.
case_page_keys() {
  mkdir -p "$work/site"
  cp "$work/demo.bin" "$work/site/QN.bin"
  python3 "$root/tests/support/servers/http_server.py" --root "$work/site" >"$work/site.port" &
  site_pid=$!
  wait_for 10 test -s "$work/site.port" || { fail "the site does not start"; return; }
  new_case page-keys \
    "#FTPFILE=http://127.0.0.1:$(head -n1 "$work/site.port")/QN.bin# #POLLINGTIME=1# #SHOWLOGO=0#"
  # Another program's window has the keyboard while the offer appears.
  xmessage -name tarvik-other -title "Other program" "typing elsewhere" >/dev/null 2>&1 &
  other_pid=$!
  local other=""
  wait_for 10 sh -c "xdotool search --all --onlyvisible --classname '^tarvik-other\$' >/dev/null" &&
    other="$(xdotool search --all --onlyvisible --classname '^tarvik-other$' | head -n1)"
  check "another program's window is there" test -n "$other"
  start_program
  [ -n "$other" ] && focus "$other"
  # The first poll falls within the first minute.
  check "the watch offers the new BIOS" wait_window "Find New BIOS" 75
  if [ -n "$window" ] && [ -n "$other" ]; then
    sleep 1  # as long as a window manager may take to hand over the focus
    check "the offer leaves the keyboard with the other program" \
      test "$(active_window)" = "$other"
    xdotool key --delay 200 Return Return  # typed into the other program
    sleep 2
    check "two Enters typed elsewhere leave the offer waiting" has_window "Find New BIOS"
    check "and start no update" no_window "Warning"
    check "the ROM is unchanged by them" test "$(rom_sum)" = "$rom_before"
  fi
  kill "$other_pid" 2>/dev/null
  wait "$other_pid" 2>/dev/null
  other_pid=""
  if [ -n "$window" ]; then
    keys_to "$window" Return  # YES, once the user has activated the offer
    check "the update asks for confirmation" wait_window "Warning" 20
  fi
  [ -n "$window" ] && keys_to "$window" Escape
  check "the confirmation goes" wait_for 10 no_window "Warning"
  local main
  main="$(find_window "$MAIN")"
  check "the main window stays open" test -n "$main"
  if [ -n "$main" ]; then
    focus "$main"
    check "the General page shows" import -window "$main" "$work/general.png"
    xdotool key ctrl+Tab
    check "Ctrl+Tab shows the Advanced page" wait_for 10 page_shown "$main" Advanced
    xdotool key ctrl+shift+Tab
    check "Ctrl+Shift+Tab shows the General page" wait_for 10 page_shown "$main" General
    # About from the keyboard: Shift+F10 opens the window's menu, Enter takes About.
    xdotool key shift+F10
    sleep 1
    xdotool key Return
    check "Shift+F10 and Enter open About" wait_window "About Tarvik" 10
    [ -n "$window" ] && keys_to "$window" Return
    check "About goes with Enter" wait_for 10 no_window "About Tarvik"
    # The buttons' access keys: Alt+H is Help.
    focus "$main"
    xdotool key alt+h
    check "Alt+H opens Help" wait_window "$HELP" 10
    [ -n "$window" ] && keys_to "$window" Return
    check "Help goes with Enter" wait_for 10 no_window "$HELP"
    keys_to "$main" Escape
  fi
  expect_program_end 15
  check "the ROM is unchanged" test "$(rom_sum)" = "$rom_before"
  kill "$site_pid" 2>/dev/null
  wait "$site_pid" 2>/dev/null
  site_pid=""
}

# A screen reader's view (AT-SPI, on a session bus of the case's own): the main
# window is a frame, its lists carry their group captions and the picture what
# it shows; the confirmation is an alert named by its caption.
case_screen_reader() {
  new_case screen-reader "#SHOWLOGO=0#"
  local bus
  bus="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)" ||
    { fail "no session bus"; return; }
  local bus_pid
  bus_pid="$(sed -n 2p <<<"$bus")"
  export DBUS_SESSION_BUS_ADDRESS="$(head -n1 <<<"$bus")"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  start_program
  unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
  check "the confirmation is asked" wait_window "Warning" 20
  local tree="$work/atspi.txt"
  has_line() { grep -q -- "$1" "$tree" || { echo "  no \"$1\" in:" >&2; sed 's/^/    /' "$tree" >&2; return 1; }; }
  # The program joins the screen reader's registry a moment after its windows show.
  dump_tree() {
    timeout 30 /usr/bin/python3 "$root/tests/x11/atspi-tree.py" "$program_pid" >"$tree" 2>&1 &&
      grep -q '|Warning$' "$tree"
  }
  if [ -n "$window" ]; then
    check "the screen reader sees the program" wait_for 30 dump_tree
    check "the main window is a frame with its caption" has_line "^ frame| Tarvik V1.01.06"
    # A message box is an alert: a dialog that screen readers read out at once.
    check "the confirmation is an alert named Warning" has_line "^ alert|Warning$"
    local list
    for list in "ROM BIOS Information" "NEW BIOS Information" "Program Status"; do
      check "the list \"$list\" is named" has_line "list|$list$"
    done
    check "the picture says what it shows" has_line "|Tarvik notice: "
    check "the buttons keep their labels" has_line "push button|PROGRAM BIOS$"
    keys_to "$window" Escape
  fi
  expect_program_end 15
  kill "$bus_pid" 2>/dev/null
  unset DBUS_SESSION_BUS_ADDRESS
}

# Every case, or the ones named on the command line after the build folder.
all_cases=(tray_double_click tray_right_click password_accepted password_refused
  cancel_by_escape cancel_by_close_box cancel_by_alt_f4 progress box_captions page_keys
  screen_reader)
shift || true
selected=("${@:-${all_cases[@]}}")
case_password_accepted() { case_password abc7 yes; }
case_password_refused() { case_password abd7 no; }
case_cancel_by_escape() { case_cancel_confirmation escape; }
case_cancel_by_close_box() { case_cancel_confirmation close-box; }
case_cancel_by_alt_f4() { case_cancel_confirmation alt-f4; }

started=$SECONDS
for name in "${selected[@]}"; do
  before=$SECONDS
  "case_$name"
  echo "  $name: $((SECONDS - before)) s" >&2
done

echo "Qt face on X: $checks checks, $failures failed, $((SECONDS - started)) s"
[ "$failures" -eq 0 ]
