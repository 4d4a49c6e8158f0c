#!/usr/bin/env bash
# Compiles every header of base/, os/, net/ and window/ after
# <windows.h> with the MinGW-w64 compiler: a name of ours that Windows defines
# as a macro fails here. Exit 2 when the compiler is missing (nothing checked).
set -euo pipefail
cd "$(dirname "$0")/.."
cxx="${CXX_WIN32:-x86_64-w64-mingw32-g++-posix}"
if ! command -v "$cxx" >/dev/null; then
  echo "check-windows-names: $cxx not found, nothing checked" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The include roots as the libraries see them: each folder under its own name.
mkdir -p "$work/include"
for unit in base os net window; do ln -s "$PWD/$unit" "$work/include/$unit"; done
headers=(base/*.h os/*.h net/*.h window/*.h)
# Once with the whole of <windows.h>, once lean; each header is compiled on its
# own after it, so that an error names the header that clashes.
failed=0
for lean in 0 1; do
  for header in "${headers[@]}"; do
    {
      [ "$lean" = 1 ] && printf '#define WIN32_LEAN_AND_MEAN\n#define NOMINMAX\n'
      printf '#include <windows.h>\n#include <commctrl.h>\n#include <commdlg.h>\n'
      printf '#include <shellapi.h>\n#include <wininet.h>\n#include "%s"\n' "$header"
    } > "$work/$(echo "$header" | tr / _).$lean.cpp"
  done
done
# Two compilers at a time; each probe lists its own errors.
printf '%s\n' "$work"/*.cpp | xargs -P 2 -I{} sh -c \
  '"$0" -std=c++20 -fsyntax-only -I"$1/include" {} 2> {}.err || true' \
  "$cxx" "$work"
for errors in "$work"/*.err; do
  if [ -s "$errors" ]; then
    echo "check-windows-names: $(basename "$errors" .cpp.err) clashes with <windows.h>:" >&2
    grep -m5 'error' "$errors" >&2 || true
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1
echo "check-windows-names: ${#headers[@]} headers compile after <windows.h>"
