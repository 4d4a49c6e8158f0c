#!/usr/bin/env bash
# The packaged Windows program under Wine, on the console face, against a
# simulated notebook: the V3.1 notebook is updated to the V3.3 demo image, the
# confirmation answered "OK", Enter at "Program Successfully" asks for the
# restart. The checks are those of the Linux console test (tests/e2e): exit
# status 0, the confirmation, the programming status, the new version in the
# ROM list, the ROM holding the image, the restart recorded. The program is
# started as "Tarvik" from its folder, as a user types it; it finds its own file
# for the restore package, and that package, started from backup/, brings V3.1
# back.
# Usage: tests/wine/console-update.sh [WIN_BUILD] [LINUX_BUILD]
# (build-win and build: the demo image comes from the Linux tarvik-image).
source "$(dirname "$0")/common.sh" "$@"

make_notebook
make_package
check "the package is the program and the driver files" \
  test "$(LC_ALL=C ls "$work/pkg" | tr '\n' ' ')" = "TKVXD.VXD Tarvik.exe flash.sys "
printf '#SHOWLOGO=0#' >"$work/pkg/setting.txt"
printf 'OK\n\n' >"$work/answers.txt"

status=0
(cd "$work/pkg" && TARVIK_UI=console TARVIK_MACHINE="$(win "$machine")" \
  timeout 180 wine Tarvik <"$work/answers.txt" >"$work/output.txt" 2>&1) || status=$?
tr -d '\r' <"$work/output.txt" >"$work/out.txt"

check_updated "$status" "$work/demo.bin" "the image" V3.3
check "the confirmation was asked" has "$work/out.txt" "Are you sure to update BIOS ?"
check "the programming ran" has "$work/out.txt" "[Program Status] Programming........."
check "the BIOS was programmed" has "$work/out.txt" "[Program Status] Program BIOS OK !!!!!!"
check "the success box was shown" has "$work/out.txt" "== Program Successfully =="
check "the ROM list shows V3.3" has "$work/out.txt" "[ROM BIOS Information] BIOS Version   :  V3.3"

# The restore package: the program with the V3.1 ROM, the driver files beside it.
restore="$work/pkg/backup/QN-031501-3100.exe"
check "the restore package was written" test -s "$restore"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")"
check "the restore package imports only system DLLs" \
  tools/check-windows-pe.py "$restore" "$version" res/tarvik.ico
check "the driver files are beside it" test -s "$work/pkg/backup/flash.sys"
if [ -s "$restore" ]; then
  printf '#SHOWLOGO=0#' >"$work/pkg/backup/setting.txt"
  printf 'OK\nOK\nNo\n' >"$work/answers.txt"
  status=0
  (cd "$work/pkg/backup" && TARVIK_UI=console TARVIK_MACHINE="$(win "$machine")" \
    timeout 180 wine ./QN-031501-3100.exe <"$work/answers.txt" >"$work/output.txt" 2>&1) ||
    status=$?
  tr -d '\r' <"$work/output.txt" >"$work/out.txt"
  check "the restore package exits with 0 (was $status)" test "$status" = 0
  check "it asks about the older release" has "$work/out.txt" \
    "The current BIOS is newer than your binary file"
  check "it programmed the BIOS" has "$work/out.txt" "[Program Status] Program BIOS OK !!!!!!"
  check "the ROM list shows V3.1" has "$work/out.txt" "[ROM BIOS Information] BIOS Version   :  V3.1"
  check "the notebook shows V3.1" notebook_shows "V3.1"
fi

report console-update "the packaged program updated V3.1 to V3.3 and its restore package brought V3.1 back under Wine"
