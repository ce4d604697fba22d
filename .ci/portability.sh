#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs the tests with gcc, with clang, with gcc and plain char
# unsigned (-funsigned-char), with the block kernels in words of eight bytes
# instead of SSE2 (UTF8_WORD_KERNELS), with SSE2 alone and no run-time
# choice of AVX2 (UTF8_NO_DISPATCH) and compiled for AVX2 (-mavx2, only
# where the processor has AVX2); warnings as errors in each. The plain loops
# run in CI's plain step. The library reads bytes as signed numbers whatever the
# sign of char, and every form of a kernel gives the same result, so every
# build must pass the same tests and the program must print the same result
# on the book in all of them.
#
# UTF8_CI_BUILD_ROOT (default build) is where the build directories go.
set -euo pipefail
source "$(dirname "$0")/common.sh"

root="$build_root"
builds=(dev clang unsigned-char word-kernels sse2)
if grep -qw avx2 /proc/cpuinfo 2>/dev/null; then
  builds+=(avx2)
else
  echo "this processor has no AVX2: the avx2 build is left out" >&2
fi

for preset in "${builds[@]}"; do
  dir="$root/ci-$preset"
  echo "== $preset"
  cmake --preset "$preset" -B "$dir" >/dev/null
  cmake --build "$dir" -j2
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2
done

# The program's output on the book, compared across the builds.
if [ -f data/Alice_im_Wunderland.txt ]; then
  for preset in "${builds[@]}"; do
    "$root/ci-$preset/gapsearch/gapsearch" >"$root/ci-$preset/gapsearch.out"
  done
  for preset in "${builds[@]:1}"; do
    if ! cmp -s "$root/ci-dev/gapsearch.out" "$root/ci-$preset/gapsearch.out"; then
      echo "gapsearch prints differently in the $preset build:" >&2
      diff "$root/ci-dev/gapsearch.out" "$root/ci-$preset/gapsearch.out" | head -20 >&2
      exit 1
    fi
  done
  echo "gapsearch output identical in: ${builds[*]}"
else
  missing "data/Alice_im_Wunderland.txt: program output not compared" || exit 1
fi
