#!/usr/bin/env bash
# The packaged Windows program under Wine, on the console face, against a
# simulated notebook: the V3.1 notebook is updated to the V3.3 demo image, the
# confirmation answered "OK", Enter at "Program Successfully" asks for the
# restart. The checks are those of the Linux console test (tests/e2e): exit
# status 0, the confirmation, the programming status, the new version in the
# ROM list, the ROM holding the image, the restart recorded.
# Usage: tests/wine/console-update.sh [WIN_BUILD] [LINUX_BUILD]
# (build-win and build: the demo image comes from the Linux tarvik-image).
source "$(dirname "$0")/common.sh" "$@"

make_notebook
make_package
printf '#SHOWLOGO=0#' >"$work/pkg/setting.txt"
printf 'OK\n\n' >"$work/answers.txt"

status=0
(cd "$work/pkg" && TARVIK_UI=console TARVIK_MACHINE="$(win "$machine")" \
  timeout 180 wine ./Tarvik.exe <"$work/answers.txt" >"$work/output.txt" 2>&1) || status=$?
tr -d '\r' <"$work/output.txt" >"$work/out.txt"

check_updated "$status" "$work/demo.bin" "the image" V3.3
check "the confirmation was asked" has "$work/out.txt" "Are you sure to update BIOS ?"
check "the programming ran" has "$work/out.txt" "[Program Status] Programming........."
check "the BIOS was programmed" has "$work/out.txt" "[Program Status] Program BIOS OK !!!!!!"
check "the success box was shown" has "$work/out.txt" "== Program Successfully =="
check "the ROM list shows V3.3" has "$work/out.txt" "[ROM BIOS Information] BIOS Version   :  V3.3"

report console-update "the packaged program updated V3.1 to V3.3 under Wine"
