#!/usr/bin/env bash
# Fails when a C++ source of the repository is not formatted as .clang-format
# says (clang-format --dry-run --Werror); lists the files that differ.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ ${#sources[@]} -eq 0 ]; then
  echo "check-format: no C++ sources found" >&2
  exit 1
fi
clang-format --dry-run --Werror "${sources[@]}"
echo "check-format: ${#sources[@]} files formatted"
