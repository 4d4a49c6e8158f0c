#!/usr/bin/env bash
# The packaged Windows program under Wine on its Win32 face (real USER32
# windows), on the X server tools/x-session.sh gives it: the V3.1 notebook is
# updated to the V3.3 demo image, the confirmation answered with Enter, as is
# "Program Successfully" (the restart). Screenshots of the main window with the
# confirmation, the programming window when it is caught, and the success box
# go to $TARVIK_SHOTS (when set). The checks are those of the console run
# (console-update.sh).
# Usage: tools/x-session.sh tests/wine/win32-face.sh [WIN_BUILD] [LINUX_BUILD]
source "$(dirname "$0")/common.sh" "$@"

make_notebook
make_package
printf '#SHOWLOGO=0#' >"$work/pkg/setting.txt"

start_program

if confirm="$(window_named 90 Warning)"; then
  check "the confirmation was asked" true
  sleep 1  # the main window behind it finishes painting
  shot win32-confirmation
  keys_to "$confirm" Return
  if progress="$(window_named 20 Programming)"; then
    sleep 2  # the main window, shown just before, finishes painting
    shot win32-programming
    echo "note: the programming window was caught ($progress)"
  fi
  if success="$(window_named 120 'Program Successfully')"; then
    check "the success box was shown" true
    shot win32-success
    keys_to "$success" Return
  else
    check "the success box was shown" false
  fi
else
  check "the confirmation was asked" false
fi
wait_program
check_updated "$status" "$work/demo.bin" "the image" V3.3

report win32-face "the packaged program updated V3.1 to V3.3 on its Win32 face under Wine"
