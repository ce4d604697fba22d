#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the library's unit tests for AArch64 (NEON kernels) with the cross
# compiler and runs them under qemu-aarch64, once as they are and once with
# UTF8_WORD_KERNELS (the word form of the block kernels). GoogleTest is
# built from its Debian sources for the target first. The program's tests,
# which start built programs, are left to the native builds.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-aarch64-linux-gnu qemu-user libgtest-dev cmake ninja-build)
source .ci/install.sh
install_missing "${packages[@]}"

root="${UTF8_CI_BUILD_ROOT:-build}/ci-neon"
cross=(-G Ninja -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64
       -DCMAKE_C_COMPILER=aarch64-linux-gnu-gcc
       -DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++
       -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_BUILD_TYPE=Release)
cmake -S /usr/src/googletest -B "$root/gtest" "${cross[@]}" \
  -DCMAKE_INSTALL_PREFIX="$PWD/$root/gtest-install" -DBUILD_GMOCK=OFF >/dev/null
cmake --build "$root/gtest" --target install >/dev/null

for variant in "" -DUTF8_WORD_KERNELS; do
  build="$root/tests${variant:+-words}"
  echo "== aarch64 ${variant:-(NEON)}"
  cmake -S . -B "$build" "${cross[@]}" -DCMAKE_PREFIX_PATH="$PWD/$root/gtest-install" \
    -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64 \
    -DCMAKE_C_FLAGS="$variant" -DCMAKE_CXX_FLAGS="$variant" >/dev/null
  targets=()
  for source in tests/*_test.cpp; do
    name="$(basename "$source" .cpp)"
    case "$name" in program_test|gapsearch_test) continue ;; esac
    targets+=("$name")
  done
  cmake --build "$build" --target "${targets[@]}"
  for name in "${targets[@]}"; do
    qemu-aarch64 "$build/tests/$name" --gtest_brief=1
  done
done
