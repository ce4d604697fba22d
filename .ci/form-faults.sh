#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shows that each form of the block kernels is the one that ran: for each
# form, the reference and long-input tests are built in that form from a
# copy of the tree and pass; then one fault is planted in that form's own
# code only (a substitution on one stable line of the header, which must
# change the header) and the same tests, rebuilt, must fail. The run-time
# choice (dispatch) gets the fault of the blocks of 32 bytes, which the
# build without that choice (UTF8_NO_DISPATCH) must pass: it never runs
# them. The AVX2 forms are left out where the processor lacks AVX2. NEON is
# built for AArch64 and run under qemu, so it is not among the default
# forms: the cross job, which installs that toolchain, asks for it.
#   .ci/form-faults.sh [form ...]   forms: avx2 dispatch sse2 words plain neon
set -euo pipefail
source "$(dirname "$0")/common.sh"

root="$build_root/ci-form-faults"
mkdir -p "$root"
targets=(reference_test)
[ -f tests/long_input_test.cpp ] && targets+=(long_input_test)

# form: compile flags | the line's pattern | its replacement; a form built
# for another machine names its target (cmake/toolchains/<target>.cmake).
declare -A flags pattern replacement target
flags[avx2]="-mavx2"
pattern[avx2]='return UTF8_PRIV_CAST(uint32_t, _mm256_movemask_epi8(x));'
replacement[avx2]='return UTF8_PRIV_CAST(uint32_t, _mm256_movemask_epi8(x)) \& 0xFFFFu;'
flags[dispatch]=""
pattern[dispatch]="${pattern[avx2]}"
replacement[dispatch]="${replacement[avx2]}"
flags[sse2]="-DUTF8_NO_DISPATCH"
pattern[sse2]='return UTF8_PRIV_CAST(uint32_t, _mm_movemask_epi8(x));'
replacement[sse2]='return UTF8_PRIV_CAST(uint32_t, _mm_movemask_epi8(x)) \& 0xFFu;'
flags[words]="-DUTF8_WORD_KERNELS"
pattern[words]='sum += UTF8_PRIV_CAST(unsigned, (pairs \* UINT64_C(0x0001000100010001)) >> 48);'
replacement[words]='sum += UTF8_PRIV_CAST(unsigned, (pairs * UINT64_C(0x0001000100010001)) >> 48) + 1;'
flags[plain]="-DUTF8_NO_KERNELS"
pattern[plain]='^  while (i < n \&\& str\[i\] != 0) { \/\* plain \*\/$'
replacement[plain]='  while (i + 1 < n \&\& str[i] != 0) {'
# NEON's nibble check stops seeing a lead byte before a byte that is no
# continuation byte when that is the block's only error.
flags[neon]=""
target[neon]=aarch64-linux-gnu
pattern[neon]='return vmaxvq_u8(error) != 0;'
replacement[neon]='return vmaxvq_u8(error) > 1;'

forms=("$@")
if [ ${#forms[@]} -eq 0 ]; then
  forms=(avx2 dispatch sse2 words plain)
  if ! grep -qw avx2 /proc/cpuinfo; then
    echo "form-faults: this processor has no AVX2; the AVX2 forms are left out" >&2
    forms=(sse2 words plain)
  fi
fi

run_tests() {  # BUILD_DIR [TARGET]
  local build="$1" name status=0 runner=()
  [ -z "${2:-}" ] || runner=(qemu-"${2%%-*}" -L "/usr/$2")
  for name in "${targets[@]}"; do
    "${runner[@]}" "$build/tests/$name" --gtest_brief=1 > "$build/$name.log" 2>&1 || status=1
  done
  return $status
}

configure_build() {  # SOURCE BUILD FLAGS [TARGET]
  local toolchain=()
  [ -z "${4:-}" ] || toolchain=(--toolchain "$PWD/cmake/toolchains/$4.cmake")
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DUTF8_BUILD_PROGRAM=OFF -DUTF8_TEST_SHARED_DATA="$shared_data" "${toolchain[@]}" \
    -DCMAKE_C_FLAGS="$3" -DCMAKE_CXX_FLAGS="$3" >/dev/null
  cmake --build "$2" -j4 --target "${targets[@]}" >/dev/null
}

failed=0
for form in "${forms[@]}"; do
  [ -n "${pattern[$form]+set}" ] || { echo "form-faults: unknown form $form" >&2; exit 2; }
  tree="$root/$form/src"
  rm -rf "$tree"
  mkdir -p "$tree"
  git ls-files -z | xargs -0 cp --parents -t "$tree"
  build="$root/$form/build"
  configure_build "$tree" "$build" "${flags[$form]}" "${target[$form]:-}"
  if ! run_tests "$build" "${target[$form]:-}"; then
    echo "FAIL $form: the tests fail without a fault"; failed=1; continue
  fi
  cp "$tree/libs/utf8.h" "$root/$form/utf8.h.orig"
  sed -i "s/${pattern[$form]}/${replacement[$form]}/" "$tree/libs/utf8.h"
  if cmp -s "$tree/libs/utf8.h" "$root/$form/utf8.h.orig"; then
    echo "FAIL $form: the fault's line was not found in the header"; failed=1; continue
  fi
  cmake --build "$build" -j4 --target "${targets[@]}" >/dev/null
  if run_tests "$build" "${target[$form]:-}"; then
    echo "FAIL $form: the tests pass with a fault in this form"; failed=1; continue
  fi
  echo "ok $form: passes as it is, fails with the fault ${flags[$form]:+(${flags[$form]})}${target[$form]:+(${target[$form]})}"
  if [ "$form" = dispatch ]; then
    configure_build "$tree" "$root/$form/build-off" "-DUTF8_NO_DISPATCH"
    if ! run_tests "$root/$form/build-off"; then
      echo "FAIL dispatch: UTF8_NO_DISPATCH still runs the AVX2 entry"; failed=1; continue
    fi
    echo "ok dispatch: with UTF8_NO_DISPATCH the fault does not run"
  fi
done
exit $failed
