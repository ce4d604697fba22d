#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shows that each form of the kernels (.ci/forms.sh) is the one that ran:
# for each form, the reference and long-input tests are built in that form
# from a copy of the tree and pass; then one fault is planted in that
# form's own code only (a substitution on one stable line of the header,
# which must change the header) and the same tests, rebuilt, must fail. The
# auto form gets the fault of the widest blocks this processor has (64
# bytes with AVX-512BW, 32 with AVX2), which the sse2 form must pass: it
# never runs them. Forms the processor lacks are left out with a message.
# NEON is built for AArch64 and run under qemu, so it is not among the
# default forms: the cross job, which installs that toolchain, asks for it.
#   .ci/form-faults.sh [form ...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
source .ci/forms.sh

root="$build_root/ci-form-faults"
mkdir -p "$root"
targets=(reference_test)
[ -f tests/long_input_test.cpp ] && targets+=(long_input_test)

# form: the line's pattern | its replacement; a form built for another
# machine has its target (cmake/toolchains/<target>.cmake).
declare -A pattern replacement
fault() { pattern[$1]=$2; replacement[$1]=$3; }
fault avx512 'return UTF8_PRIV_CAST(uint64_t, _mm512_movepi8_mask(x));' \
  'return UTF8_PRIV_CAST(uint64_t, _mm512_movepi8_mask(x)) \& 0xFFFFFFFFu;'
fault avx2 'return UTF8_PRIV_CAST(uint32_t, _mm256_movemask_epi8(x));' \
  'return UTF8_PRIV_CAST(uint32_t, _mm256_movemask_epi8(x)) \& 0xFFFFu;'
fault sse2 'return UTF8_PRIV_CAST(uint32_t, _mm_movemask_epi8(x));' \
  'return UTF8_PRIV_CAST(uint32_t, _mm_movemask_epi8(x)) \& 0xFFu;'
fault words 'UTF8_PRIV_CAST(unsigned, (pairs \* UINT64_C(0x0001000100010001)) >> 48);' \
  'UTF8_PRIV_CAST(unsigned, (pairs * UINT64_C(0x0001000100010001)) >> 48) + 1;'
fault plain '^  while (i < n \&\& str\[i\] != 0) { \/\* plain \*\/$' \
  '  while (i + 1 < n \&\& str[i] != 0) {'
# NEON's table lookup, which its nibble check takes, reads only the low
# three bits of each index.
fault neon 'x = vqtbl1q_u8(x, vandq_u8(y, vdupq_n_u8(0x0F)));' \
  'x = vqtbl1q_u8(x, vandq_u8(y, vdupq_n_u8(0x07)));'
# auto: the widest blocks this processor runs.
if has_avx512; then
  pattern[auto]="${pattern[avx512]}"; replacement[auto]="${replacement[avx512]}"
elif has_avx2; then
  pattern[auto]="${pattern[avx2]}"; replacement[auto]="${replacement[avx2]}"
else
  pattern[auto]="${pattern[sse2]}"; replacement[auto]="${replacement[sse2]}"
fi
for form in "${forms[@]}"; do
  [ -n "${pattern[$form]+set}" ] || { echo "form-faults: the form $form has no planted fault here" >&2; exit 2; }
done

requested=("$@")
if [ ${#requested[@]} -eq 0 ]; then
  mapfile -t requested < <(native_forms)
fi

run_tests() {  # BUILD_DIR [TARGET]
  local build="$1" name status=0 runner=()
  [ -z "${2:-}" ] || runner=(qemu-"${2%%-*}" -L "/usr/$2")
  for name in "${targets[@]}"; do
    "${runner[@]}" "$build/tests/$name" --gtest_brief=1 > "$build/$name.log" 2>&1 || status=1
  done
  return $status
}

configure_build() {  # SOURCE BUILD FORM
  local toolchain=() target
  target="$(form_target "$3")"
  [ -z "$target" ] || toolchain=(--toolchain "$PWD/cmake/toolchains/$target.cmake")
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DUTF8_BUILD_PROGRAM=OFF -DUTF8_TEST_SHARED_DATA="$shared_data" "${toolchain[@]}" \
    -DUTF8_KERNELS="$3" >/dev/null
  cmake --build "$2" -j4 --target "${targets[@]}" >/dev/null
}

failed=0
for form in "${requested[@]}"; do
  [ -n "${pattern[$form]+set}" ] || { echo "form-faults: unknown form $form" >&2; exit 2; }
  target="$(form_target "$form")"
  tree="$root/$form/src"
  rm -rf "$tree"
  mkdir -p "$tree"
  git ls-files -z | xargs -0 cp --parents -t "$tree"
  build="$root/$form/build"
  configure_build "$tree" "$build" "$form"
  if ! run_tests "$build" "$target"; then
    echo "FAIL $form: the tests fail without a fault"; failed=1; continue
  fi
  cp "$tree/libs/utf8.h" "$root/$form/utf8.h.orig"
  sed -i "s/${pattern[$form]}/${replacement[$form]}/" "$tree/libs/utf8.h"
  if cmp -s "$tree/libs/utf8.h" "$root/$form/utf8.h.orig"; then
    echo "FAIL $form: the fault's line was not found in the header"; failed=1; continue
  fi
  cmake --build "$build" -j4 --target "${targets[@]}" >/dev/null
  if run_tests "$build" "$target"; then
    echo "FAIL $form: the tests pass with a fault in this form"; failed=1; continue
  fi
  echo "ok $form: passes as it is, fails with the fault${target:+ ($target)}"
  if [ "$form" = auto ] && [ "${pattern[auto]}" != "${pattern[sse2]}" ]; then
    configure_build "$tree" "$root/$form/build-sse2" sse2
    if ! run_tests "$root/$form/build-sse2"; then
      echo "FAIL auto: the sse2 form still runs the wide blocks"; failed=1; continue
    fi
    echo "ok auto: the sse2 form does not run the faulty wide blocks"
  fi
done
exit $failed
