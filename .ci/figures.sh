#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What including the header costs a unit: compile time and code bytes (the
# text column of size) of a unit that holds the include and one call, in C
# and C++, with and without UTF8_INTERFACE_ONLY, and of the same function
# without the header. The table lies in docs/design.md ("Linkage, and what
# it costs"), between the lines that name this script.
#   .ci/figures.sh           prints the table
#   .ci/figures.sh --write   measures and writes it into docs/design.md
#   .ci/figures.sh --check   (CI, through .ci/static-checks.sh) the code
#                            bytes in docs/design.md are this build's; the
#                            times depend on the machine and its load and
#                            are not checked. Left out with another gcc
#                            than the one the table names.
# UTF8_FIGURES_RUNS (default 9) is the number of runs that the median
# compile time is taken from.
set -euo pipefail
source "$(dirname "$0")/common.sh"
use_temporary_directory figures

doc=docs/design.md
begin='<!-- figures: written by .ci/figures.sh --write -->'
end='<!-- end of figures -->'
runs="${UTF8_FIGURES_RUNS:-9}"
gcc_version="$(gcc -dumpfullversion)"

cat >"$tmp/with.c" <<'EOF'
#include "utf8.h"
size_t count(const char *text) { return utf8len(text); }
EOF
{ echo '#define UTF8_INTERFACE_ONLY'; cat "$tmp/with.c"; } >"$tmp/interface.c"
cat >"$tmp/without.c" <<'EOF'
#include <stddef.h>
size_t count(const char *text) {
  size_t n = 0;
  for (; *text != 0; text++) n += (*text & 0xC0) != 0x80;
  return n;
}
EOF
for unit in with interface without; do cp "$tmp/$unit.c" "$tmp/$unit.cpp"; done

seconds_of() {  # COMMAND...: the median wall time of $runs runs, in seconds
  local i start times=()
  for ((i = 0; i < runs; i++)); do
    start="$(date +%s%N)"
    "$@"
    times+=("$(($(date +%s%N) - start))")
  done
  printf '%s\n' "${times[@]}" | sort -n |
    awk '{t[NR] = $1} END {printf "%.2g", (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) / 1e9}'
}

row() {  # LABEL COMPILER FLAGS... SOURCE (the source last)
  local label="$1" compiler="$2"
  shift 2
  "$compiler" "$@" -I libs -c -o "$tmp/unit.o"
  local bytes
  bytes="$(size "$tmp/unit.o" | awk 'NR == 2 {print $1}')"
  printf '| %s | %s s | %s bytes |\n' "$label" "$(seconds_of "$compiler" "$@" -I libs -c -o "$tmp/unit.o")" "$bytes"
}

table() {
  echo "$begin"
  echo "| The unit (gcc $gcc_version, \`-O2 -c\`) | Compile time | Code |"
  echo "|---|---|---|"
  row 'C99, `#include "utf8.h"` (the default)' gcc -std=c99 -O2 "$tmp/with.c"
  row 'C99, `#define UTF8_INTERFACE_ONLY` before the include' gcc -std=c99 -O2 "$tmp/interface.c"
  row 'C99, no header, the same count' gcc -std=c99 -O2 "$tmp/without.c"
  row 'C++11, `#include "utf8.h"`' g++ -std=c++11 -O2 "$tmp/with.cpp"
  row 'C++11, `#define UTF8_INTERFACE_ONLY` before the include' g++ -std=c++11 -O2 "$tmp/interface.cpp"
  echo "$end"
}

documented() { sed -n "\\|^$begin\$|,\\|^$end\$|p" "$doc"; }
bytes_of() { sed -n 's/^| \(.*\) | .* s | \([0-9]*\) bytes |$/\1 \2/p'; }

case "${1:-}" in
  "") table ;;
  --write)
    table >"$tmp/table"
    [ -n "$(documented)" ] || { echo "figures: no table in $doc between '$begin' and '$end'" >&2; exit 1; }
    awk -v begin="$begin" -v end="$end" -v table="$tmp/table" '
      $0 == begin {while ((getline line < table) > 0) print line; skip = 1; next}
      $0 == end {skip = 0; next}
      !skip' "$doc" >"$tmp/doc" && cp "$tmp/doc" "$doc"
    documented ;;
  --check)
    if ! documented | grep -q "gcc $gcc_version,"; then
      echo "figures: $doc has the figures of another gcc than $gcc_version: not checked"
      exit 0
    fi
    runs=1 table >"$tmp/table"
    if ! diff <(documented | bytes_of) <(bytes_of <"$tmp/table") >&2; then
      echo "figures: the code bytes in $doc are not this header's (< documented, > measured)." >&2
      echo "  Fix: bash .ci/figures.sh --write (on a quiet machine), then commit $doc." >&2
      exit 1
    fi
    echo "figures: the code bytes in $doc hold" ;;
  *) echo "usage: .ci/figures.sh [--write | --check]" >&2; exit 2 ;;
esac
