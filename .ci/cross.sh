#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross targets: s390x (big-endian), AArch64 and i386 under qemu-user, and
# x86-64 Windows (MinGW-w64) under wine. Each target is built once with its
# toolchain file from cmake/toolchains/ (GoogleTest built from
# /usr/src/googletest for it) and its tests run once through the emulator.
# AArch64 builds its unit tests a second time with the word form of the
# block kernels (UTF8_KERNELS=words) in place of NEON and runs them under
# qemu too, and .ci/form-faults.sh shows that NEON is the form that ran
# there (a fault planted in NEON's own code must fail its tests). Then each
# target's program runs on the book with a few patterns, and its output must
# be the same bytes as a native build's.
#
# UTF8_CI_BUILD_ROOT (default build) is where the build directories go;
# UTF8_CROSS_TARGETS (default: all four) picks targets by toolchain name;
# UTF8_CI_JOBS (default: the number of processors) sets the parallel jobs.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source_dir="$checkout"

packages=(g++-s390x-linux-gnu g++-aarch64-linux-gnu g++-i686-linux-gnu
          g++-mingw-w64-x86-64 qemu-user wine wine64 googletest)
source .ci/install.sh
install_missing "${packages[@]}"

root="$build_root"
mkdir -p "$root"
read -r -a targets <<<"${UTF8_CROSS_TARGETS:-s390x-linux-gnu aarch64-linux-gnu i686-linux-gnu x86_64-w64-mingw32}"
jobs="${UTF8_CI_JOBS:-$(nproc)}"

# wine keeps its configuration in a prefix of its own here, made before the
# tests so that the first test program does not pay for it.
export WINEPREFIX="$root/cross-wineprefix" WINEDEBUG=-all
if [[ " ${targets[*]} " == *mingw32* ]] && [ ! -d "$WINEPREFIX" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi

# Each build has its own data directory compiled in, so that the pattern can
# be swapped per build below.
configure() {  # dir, extra cmake arguments...
  local dir="$1"
  shift
  cmake -S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DGAPSEARCH_DATA_DIR="$dir/data" "$@" >/dev/null
}

for target in "${targets[@]}"; do
  dir="$root/cross-$target"
  echo "== $target"
  start=$SECONDS
  configure "$dir" --toolchain "$source_dir/cmake/toolchains/$target.cmake"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
  echo "$target: built and tested in $((SECONDS - start)) s"
done

# The word kernels on AArch64: the unit tests only, run directly under the
# emulator; the program's tests, which start built programs, are left to
# the NEON build above.
if [[ " ${targets[*]} " == *" aarch64-linux-gnu "* ]]; then
  target=aarch64-linux-gnu
  dir="$root/cross-$target-words"
  echo "== $target, word kernels"
  start=$SECONDS
  configure "$dir" --toolchain "$source_dir/cmake/toolchains/$target.cmake" \
    -DUTF8_KERNELS=words
  unit_tests=()
  for source in "$source_dir"/tests/*_test.cpp; do
    name="$(basename "$source" .cpp)"
    case "$name" in program_test|gapsearch_test) continue ;; esac
    unit_tests+=("$name")
  done
  cmake --build "$dir" -j "$jobs" --target "${unit_tests[@]}"
  for name in "${unit_tests[@]}"; do
    qemu-aarch64 -L "/usr/$target" "$dir/tests/$name" --gtest_brief=1
  done
  echo "$target with word kernels: built and tested in $((SECONDS - start)) s"
  echo "== $target, a planted fault in the NEON form"
  bash "$source_dir/.ci/form-faults.sh" neon
fi

# The program on the book: the sample pattern, a pattern saved with a byte
# order mark and CR LF, two in upper case with umlauts, and gaps alone
# (every empty slot past the end of the book).
if [ ! -f "$book" ]; then
  missing "the book ($book): the cross targets' output on it not compared" || exit 1
  exit 0
fi
native="$root/cross-native"
configure "$native" -DUTF8_BUILD_TESTS=OFF
cmake --build "$native" -j "$jobs" --target gapsearch >/dev/null

sample="$(cat "$source_dir/data/foovandrel.sample.txt"; printf x)"
patterns=("${sample%x}"
          $'\xEF\xBB\xBFIHR _ _ _ _ _ _ _\r\n'
          $'die K\xC3\x96NIGIN'
          $'\xC3\x9CBER _ _'
          '_ _ _')
# Runs the build's program with pattern number $2; prints the file holding
# its stdout, stderr and exit status.
run_program() {  # build dir, pattern index, command...
  local dir="$1" index="$2"
  shift 2
  printf '%s' "${patterns[$index]}" >"$dir/data/foovandrel.txt"
  local out="$dir/gapsearch-$index.out"
  local status=0
  "$@" >"$out" 2>"$out.err" || status=$?
  printf 'exit status %d\n' "$status" >>"$out.err"
  echo "$out"
}

failed=0
for index in "${!patterns[@]}"; do
  expected="$(run_program "$native" "$index" "$native/gapsearch/gapsearch")"
  for target in "${targets[@]}"; do
    dir="$root/cross-$target"
    case "$target" in
      *mingw32) runner=(wine "$dir/gapsearch/gapsearch.exe") ;;
      i686-*) runner=(qemu-i386 -L "/usr/$target" "$dir/gapsearch/gapsearch") ;;
      *) runner=("qemu-${target%%-*}" -L "/usr/$target" "$dir/gapsearch/gapsearch") ;;
    esac
    actual="$(run_program "$dir" "$index" "${runner[@]}")"
    if ! cmp -s "$expected" "$actual" || ! cmp -s "$expected.err" "$actual.err"; then
      echo "pattern $index: $target prints differently from the native build:" >&2
      diff "$expected" "$actual" | head -10 >&2 || true
      diff "$expected.err" "$actual.err" | head -10 >&2 || true
      failed=1
    fi
  done
  echo "pattern $index: $(wc -l <"$expected") lines"
done
[ "$failed" -eq 0 ] && echo "gapsearch output identical in: native ${targets[*]}"
echo "cross targets: $SECONDS s"
exit "$failed"
