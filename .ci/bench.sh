#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI smoke run of the benchmarks: installs what they need, builds the bench
# preset and runs every benchmark once for a very short time (under a
# minute), so that the suite keeps building and running. The numbers of
# this run mean nothing; bench/RESULTS.md comes from a full run.
set -euo pipefail
source "$(dirname "$0")/common.sh"

packages=(cmake ninja-build g++ pkg-config python3 libbenchmark-dev libicu-dev
          libutf8proc-dev libutfcpp-dev hyperfine gnuplot)
source .ci/install.sh
install_missing "${packages[@]}"

build="${UTF8_BENCH_BUILD_DIR:-$build_root/bench-smoke}"
cmake --preset bench -B "$build"
cmake --build "$build" --target utf8_bench gapsearch_bench
bench/run.sh --bench "$build/bench/utf8_bench" --out "$build/bench-smoke" --smoke \
  > "$build/bench-smoke-table.md"
tail -n 1 "$build/bench-smoke-table.md"
