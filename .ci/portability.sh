#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs the tests with gcc, with clang, with gcc and plain char
# unsigned (-funsigned-char), and in each form of the kernels of
# .ci/forms.sh that runs here (words, sse2, avx2, avx512); warnings as
# errors in each. The plain loops run in CI's plain step, NEON in the cross
# job. Then the unit tests of the gcc build (the auto form, which asks the
# processor) run under qemu-x86_64 as processors without AVX (Nehalem), with
# AVX but without AVX2 (SandyBridge), with AVX2 but without AVX-512
# (Haswell), and a Knights Mill, which has AVX-512F but not AVX-512BW, so
# that every way of the run-time choice runs here and a choice that asks for
# less than the blocks it takes ends in SIGILL. qemu's emulation offers no
# AVX-512 (it drops AVX-512F from the Knights Mill model), so kernel_edge_test
# also marks AVX-512F without BW in the model the CPU-feature builtins read. The library reads bytes as signed numbers whatever the
# sign of char, and every form of a kernel gives the same result, so every
# build must pass the same tests and the program must print the same result
# on the book in all of them.
#
# UTF8_CI_BUILD_ROOT (default build) is where the build directories go.
set -euo pipefail
source "$(dirname "$0")/common.sh"

root="$build_root"
source .ci/forms.sh
source .ci/install.sh
install_missing qemu-user
builds=(dev clang unsigned-char)
for form in $(native_forms); do
  case "$form" in auto | plain) ;; *) builds+=("$(form_preset "$form")") ;; esac
done

for preset in "${builds[@]}"; do
  dir="$root/ci-$preset"
  echo "== $preset"
  cmake --preset "$preset" -B "$dir" >/dev/null
  cmake --build "$dir" -j2
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2
done

# The run-time choice on emulated processors: the unit tests (the program's
# tests start built programs, which the emulator would not run).
for cpu in Nehalem SandyBridge Haswell KnightsMill; do
  echo "== dev under qemu-x86_64 -cpu $cpu"
  for test in "$root"/ci-dev/tests/*_test; do
    case "$(basename "$test")" in program_test | gapsearch_test) continue ;; esac
    qemu-x86_64 -cpu "$cpu" "$test" --gtest_brief=1 >"$test.$cpu.log" 2>&1 || {
      tail -20 "$test.$cpu.log"
      echo "$(basename "$test") fails on an emulated $cpu" >&2
      exit 1
    }
  done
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
