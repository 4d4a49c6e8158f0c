#!/usr/bin/env bash
# The program's main job: builds Tarvik, packages it with the demo BIOS as
# Tarvik.exe in build/demo/ (with the driver files beside it), makes sure the
# simulated notebook exists and runs the update there. In a Qt window when a
# display is available, else on this terminal (type the button labels).
# Arguments are handed to Tarvik.exe (e.g. /sdmi).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

tools/setup.sh build

demo="$root/build/demo"
mkdir -p "$demo"
"$root/build/tarvik-image" demo-image "$demo/demo.bin"
# build/shipped/Tarvik is the program without debugging information: the load
# reads a package only as far as the ROM size and 2 MiB.
"$root/build/tarvik-package" "$root/build/shipped/Tarvik" "$demo/demo.bin" "$demo/Tarvik.exe"
cp "$root/build/flash.sys" "$root/build/TKVXD.VXD" "$demo/"

machine="${TARVIK_MACHINE:-$HOME/.local/share/tarvik/machine}"
if [ ! -f "$machine/rom.bin" ]; then
  "$root/build/tarvik-machine" create "$machine"
fi
export TARVIK_MACHINE="$machine"

# The ROM part of the notebook's description.
show_rom() {
  "$root/build/tarvik-machine" show "$machine" | awk '/^ROM/{p=1; next} p && /^  /{print; next} {p=0}'
}

echo "== BIOS of the simulated notebook before the update ($machine) =="
show_rom

cd "$demo"
status=0
./Tarvik.exe "$@" || status=$?

echo "== BIOS of the simulated notebook now =="
show_rom
exit "$status"
