#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The library's rows of two builds of the benchmark program side by side:
# each is run in turn on the same core, and the table gives the speed of
# the second against the first (above 1 is faster), row by row, with the
# median and the rows below 0.9.
#   bench/compare.sh <before/utf8_bench> <after/utf8_bench> [regex] [out-dir]
# The regex (default: every row of this library) limits the rows; rounds of
# both runs (UTF8_BENCH_ROUNDS, default 3) are interleaved, and each row
# takes its fastest time, so that a load from other jobs counts less.
set -euo pipefail
before="$1" after="$2" filter="${3:-^[^/]+/utf8/}" out="${4:-$(mktemp -d)}"
rounds="${UTF8_BENCH_ROUNDS:-3}"
core="${UTF8_BENCH_CORE:-2}"
mkdir -p "$out"
for round in $(seq "$rounds"); do
  for side in before after; do
    bin="$before"; [ "$side" = after ] && bin="$after"
    taskset -c "$core" "$bin" --benchmark_filter="$filter" \
      --benchmark_min_time=0.05 --benchmark_out="$out/$side-$round.json" \
      --benchmark_out_format=json >/dev/null 2>&1
  done
done
python3 - "$out" "$rounds" <<'PY'
import json, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
def best(side):
    times = {}
    for r in range(1, rounds + 1):
        for b in json.load(open(f"{out}/{side}-{r}.json"))["benchmarks"]:
            t = b["real_time"]
            times[b["name"]] = min(times.get(b["name"], t), t)
    return times
before, after = best("before"), best("after")
rows = [(name, before[name] / after[name]) for name in before if name in after]
for name, ratio in rows:
    print(f"{ratio:6.2f}  {name}")
ratios = [r for _, r in rows]
print(f"\n{len(rows)} rows, median after/before speed {statistics.median(ratios):.2f}, "
      f"{sum(r < 0.9 for r in ratios)} below 0.9, {sum(r > 1.1 for r in ratios)} above 1.1")
PY
