#!/usr/bin/env bash
# Builds every libFuzzer target (named *_fuzz) with clang in build-fuzz and runs
# each for the given number of seconds (default 60) on its seed corpus
# fuzz/corpus/<name without _fuzz>/. New inputs go to build-fuzz/corpus/<name>/,
# so the seeds in the source tree stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz

cmake -S . -B "$build" -G Ninja \
    -DTARVIK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DTARVIK_TESTS=OFF -DTARVIK_BENCH=OFF -DTARVIK_WITH_QT=OFF >/dev/null

mapfile -t targets < <(ninja -C "$build" -t targets all |
    sed -n 's/^\([A-Za-z0-9_]*_fuzz\): phony$/\1/p' | grep -v '^cmake_' | sort -u)
if [ "${#targets[@]}" -eq 0 ]; then
    echo "no fuzz targets found" >&2
    exit 1
fi
ninja -C "$build" -j2 "${targets[@]}"

# Undefined behaviour stops a run like a crash does.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
failed=0
for target in "${targets[@]}"; do
    binary="$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)"
    if [ -z "$binary" ]; then
        echo "$target: no binary built" >&2
        failed=1
        continue
    fi
    seeds="fuzz/corpus/${target%_fuzz}"
    work="$build/corpus/$target"
    mkdir -p "$work"
    corpora=("$work")
    [ -d "$seeds" ] && corpora+=("$seeds")
    # fuzz/<target>.options: more libFuzzer flags (such as -max_len) on one line.
    options=()
    [ -f "fuzz/$target.options" ] && read -r -a options <"fuzz/$target.options"
    echo "== $target for ${seconds}s (seeds: $seeds) ${options[*]}"
    if ! "$binary" "${corpora[@]}" "${options[@]}" -max_total_time="$seconds" \
        -artifact_prefix="$build/$target-" -print_final_stats=1; then
        echo "$target: FAILED (artifacts in $build/$target-*)" >&2
        failed=1
    fi
done
exit "$failed"
