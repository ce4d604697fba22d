#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (fuzz preset: clang, ASan, UBSan) and runs
# each for a bounded time, starting from its committed seeds and, when the
# shared test data is there, from small pieces of the decoder stress test.
# Fails on the first finding and prints its input. Then the grown corpora
# are replayed by a build with plain char unsigned and by a build in each
# form of the kernels of .ci/forms.sh that runs here, where every rule must
# hold as well.
#
#   .ci/fuzz.sh                     every target, 20 seconds each
#   UTF8_FUZZ_SECONDS=600 .ci/fuzz.sh search copy
#
# UTF8_CI_BUILD_ROOT (default build) is where the build directory goes.
set -euo pipefail
source "$(dirname "$0")/common.sh"

seconds="${UTF8_FUZZ_SECONDS:-20}"
build="$build_root/ci-fuzz"
if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=(decode_compare encode_case search length_valid copy gapsearch)
fi

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j2

for target in "${targets[@]}"; do
  work="$build/fuzz-run/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  # The stress test cut into pieces of a few lines, taken as extra seeds in
  # the scratch corpus only; none of it is committed.
  if [ -f "$shared_data/UTF-8-test.txt" ]; then
    split -l 6 -a 3 "$shared_data/UTF-8-test.txt" "$work/corpus/stress-"
  fi
  echo "fuzz_$target: ${seconds} s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" \
      "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1; then
    echo "fuzz_$target found a fault:" >&2
    grep -v -E '^#[0-9]+' "$work/log" | tail -60 >&2 || true
    for artifact in "$work"/artifacts/*; do
      [ -f "$artifact" ] || continue
      echo "input $artifact:" >&2
      od -A x -t x1z "$artifact" | head -40 >&2
    done
    echo "Fix it, then keep the input as fuzz/corpus/$target/<name> so that the replay test runs it." >&2
    exit 1
  fi
  grep -E '^Done|stat::number_of_executed_units' "$work/log" | tail -1 || true
done

# The same inputs replayed by more builds, where every rule must hold as
# well: with plain char unsigned (the library reads bytes as signed numbers
# either way), and with each form of the kernels forced: the header's plain
# loops in place of its speed kernels, and in every other form of the
# kernels that runs here (.ci/forms.sh); the fuzz build itself is the auto
# form, which takes AVX-512 or AVX2 at run time where the processor has it.
replay() {
  local name="$1"
  shift
  local replay_build="$build-$name"
  cmake --preset fuzz -B "$replay_build" "$@" >/dev/null
  cmake --build "$replay_build" -j2
  for target in "${targets[@]}"; do
    work="$build/fuzz-run/$target"
    if ! "$replay_build/fuzz/fuzz_$target" -runs=0 -timeout=30 \
        -artifact_prefix="$work/artifacts/$name-" \
        "$work/corpus" "fuzz/corpus/$target" >"$work/log-$name" 2>&1; then
      echo "fuzz_$target with $name fails:" >&2
      grep -v -E '^#[0-9]+' "$work/log-$name" | tail -60 >&2 || true
      exit 1
    fi
    echo "fuzz_$target with $name: $(ls "$work/corpus" | wc -l) inputs replayed"
  done
}
replay unsigned-char -DUTF8_UNSIGNED_CHAR=ON
source .ci/forms.sh
for form in $(native_forms); do
  [ "$form" = auto ] || replay "$form" -DUTF8_KERNELS="$form"
done
