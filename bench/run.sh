#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the benchmark suite and the program timing, then writes the table
# (printed and in RESULTS.md) and the chart of the ratios.
#   bench/run.sh --bench <utf8_bench> [--program <gapsearch> --data <dir>]
#                --out <dir> [--smoke]
# --smoke runs each benchmark once for a very short time and skips the
# program timing: it only shows that everything builds and runs.
# --keep-suite-results reuses <out>/results.json of an earlier run and
# redoes the program timing, the table and the chart.
# UTF8_BENCH_FILTER limits the benchmarks (a regular expression on names);
# UTF8_BENCH_BASELINE names the results.json of an earlier run, whose median
# ratios then stand beside the new ones in the summary.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bench="" program="" data="" out="" smoke=0 suite=1
while [ $# -gt 0 ]; do
  case "$1" in
    --bench) bench="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --smoke) smoke=1; shift ;;
    --keep-suite-results) suite=0; shift ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$bench" ] && [ -n "$out" ] || { echo "run.sh: --bench and --out are needed" >&2; exit 2; }
mkdir -p "$out"

if [ "$smoke" -eq 1 ]; then
  args=(--benchmark_min_time=0.0001 --benchmark_repetitions=1)
else
  args=(--benchmark_min_time=0.02 --benchmark_repetitions=5
        --benchmark_report_aggregates_only=true)
fi
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$suite" -eq 1 ]; then
  "$bench" "${args[@]}" --benchmark_out="$out/results.json" \
    --benchmark_out_format=json ${UTF8_BENCH_FILTER:+--benchmark_filter="$UTF8_BENCH_FILTER"} \
    > "$out/console.txt"
  # The rows below 1.0 measured again, every implementation of them, with
  # three times the repetitions: on a shared machine one slow repetition
  # of either side can put a row on the wrong side of 1.
  if [ "$smoke" -eq 0 ]; then
    again="$(python3 "$here/report.py" "$out/results.json" --below-filter 1.0)"
    if [ -n "$again" ]; then
      "$bench" --benchmark_min_time=0.02 --benchmark_repetitions=15 \
        --benchmark_report_aggregates_only=true --benchmark_filter="$again" \
        --benchmark_out="$out/again.json" --benchmark_out_format=json \
        > "$out/console-again.txt"
      python3 "$here/report.py" "$out/results.json" --merge "$out/again.json"
    fi
  fi
fi

{
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//') ($(nproc --all) cores, $(nproc) for this run)"
  echo "kernel: $(uname -sr)"
  echo "C library: $(ldd --version 2>&1 | head -1)"
  echo "compiler: $(c++ --version 2>&1 | head -1)"
  echo "load before the run: $load_before"
} > "$out/machine.txt"

hyperfine_json=()
if [ "$smoke" -eq 0 ] && [ -n "$program" ] && command -v hyperfine >/dev/null &&
   [ -f "$data/Alice_im_Wunderland.txt" ]; then
  book="$data/Alice_im_Wunderland.txt"
  # The pattern "In ein _ Loch unter der _ schlüpfen" as a regular
  # expression: a gap is one word of letters.
  word='[[:alpha:]äöüÄÖÜß]+'
  regex="in ein $word loch unter der $word schlüpfen"
  LC_ALL=C.UTF-8 hyperfine --style basic --warmup 5 --min-runs 40 -N \
    --export-json "$out/hyperfine.json" \
    --command-name gapsearch "$program" \
    --command-name "wc -w" "wc -w $book" \
    --command-name "grep -c -i -E" "grep -c -i -E '$regex' $book" \
    > "$out/hyperfine.txt"
  hyperfine_json=(--hyperfine "$out/hyperfine.json")
fi
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)" >> "$out/machine.txt"

python3 "$here/report.py" "$out/results.json" "${hyperfine_json[@]}" \
  ${UTF8_BENCH_BASELINE:+--baseline "$UTF8_BENCH_BASELINE"} \
  $( [ -f "$here/notes.md" ] && echo --notes "$here/notes.md" ) \
  --machine "$out/machine.txt" --markdown "$out/RESULTS.md" \
  --chart-data "$out/ratios.dat" --chart-tics "$out/ratios_tics.gp"
if command -v gnuplot >/dev/null; then
  (cd "$out" && gnuplot "$here/ratios.gp")
fi
