#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 (run as root) when
# something is missing, configures build/ (or the directory given as $1) when it
# is not configured yet or lacks one of the options given after it, and builds.
# An existing build directory is never reconfigured otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ ninja-build ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev fonts-dejavu-core libcurl4-openssl-dev clang libclang-rt-14-dev
          python3 vsftpd xvfb xauth curl clang-format openbox trayer xdotool imagemagick x11-utils
          libsodium-dev nginx libxcb1-dev at-spi2-core python3-pyatspi dbus-daemon)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

build="${1:-build}"
shift || true
source tools/compiler-cache.sh

# The Windows build beside the Linux one (MinGW-w64, tests under Wine).
if [ "${TARVIK_WINDOWS:-0}" = 1 ]; then
  tools/setup-windows.sh
fi

# Whether the build directory's cache already holds every -DNAME=VALUE given.
configured() {
  local cache="$build/CMakeCache.txt" option name value
  [ -f "$cache" ] || return 1
  for option in "$@"; do
    case "$option" in
      -D*=*)
        name="${option#-D}"; value="${name#*=}"; name="${name%%=*}"; name="${name%%:*}"
        grep -qxF -- "$name:$(grep -m1 -o "^$name:[A-Z]*" "$cache" | cut -d: -f2)=$value" \
          "$cache" || return 1 ;;
      *) return 1 ;;
    esac
  done
}

if ! configured "$@"; then
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" "$@"
  else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
fi
cmake --build "$build"
