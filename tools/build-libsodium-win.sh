#!/usr/bin/env bash
# Builds libsodium for the Windows build as a static library from Debian's
# source package (dpkg-source applies Debian's patches), cross-compiled by
# MinGW-w64 with only the functions the program uses (--enable-minimal).
# The result is cached in third_party/libsodium-win/ (or $TARVIK_SODIUM_WIN):
# include/ and lib/libsodium.a; a second run with the same source version
# does nothing. Needs dpkg-dev, autoconf, automake, libtool and the MinGW-w64
# compiler (tools/setup-windows.sh installs them). Run as root: it reads the
# archive through apt with a sources list of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="$(realpath -m "${TARVIK_SODIUM_WIN:-third_party/libsodium-win}")"
work="$prefix.work"

# The same archive and suite as the system's Debian entry, as a deb-src entry
# with lists of its own; the system's apt configuration stays as it is.
mkdir -p "$work/lists/partial"
uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
        2>/dev/null | grep -oE '^(URIs: *|deb +(\[[^]]*\] +)?)https?://[^ ]*/debian/?( |$)' |
      grep -oE 'https?://[^ ]*' | head -1 || true)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
[ -n "$uri" ] && [ -n "$suite" ] || { echo "build-libsodium-win: no Debian entry in apt's sources" >&2; exit 1; }
echo "deb-src $uri $suite main" >"$work/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=-"
          -o "Dir::State::Lists=$work/lists" -o "APT::Get::List-Cleanup=0")
# Offline, a cached build stands.
apt-get "${apt_opts[@]}" update -qq || [ -f "$prefix/lib/libsodium.a" ]
version=$(apt-cache "${apt_opts[@]}" showsrc libsodium 2>/dev/null | sed -n 's/^Version: //p' |
          sort -V | tail -1 || true)
[ -n "$version" ] || { echo "build-libsodium-win: no libsodium source in $uri $suite" >&2; exit 1; }
if [ -f "$prefix/lib/libsodium.a" ] && [ "$(cat "$prefix/VERSION" 2>/dev/null)" = "$version" ]; then
  echo "build-libsodium-win: libsodium $version already in $prefix"
  exit 0
fi

rm -rf "$work/src" && mkdir -p "$work/src"
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only -qq "libsodium=$version" &&
 dpkg-source -x --no-check ./*.dsc tree >/dev/null)
rm -rf "$prefix.new"
(cd "$work/src/tree" && ./autogen.sh -s >/dev/null 2>&1 &&
 ./configure -q --host=x86_64-w64-mingw32 --enable-minimal --disable-shared --enable-static \
   --prefix="$prefix.new" CFLAGS="-O2 -ffunction-sections -fdata-sections" &&
 make -s -j"$(nproc)" && make -s install)
echo "$version" >"$prefix.new/VERSION"
rm -rf "$prefix" && mv "$prefix.new" "$prefix" && rm -rf "$work/src"
echo "build-libsodium-win: libsodium $version in $prefix"
