#!/bin/sh
# SPDX-License-Identifier: MIT
# c_exports.sh NM KIND=FILE...: the library symbols that each object file or
# program defines, by its KIND:
#   weak     all the library's functions as weak symbols, no strong one (a plain
#            C unit)
#   static   no exported library symbol (a unit built with UTF8_STATIC)
#   none     no library symbol at all, not even a local helper: no code of
#            the library (a unit built with UTF8_INTERFACE_ONLY)
#   once     each of the functions defined exactly once (a linked program)
# The library's functions are those declared in the header's interface,
# before its definitions begin.
nm="$1"
shift
header="$(dirname "$0")/../../libs/utf8.h"
count=$(sed '/^#if !defined(UTF8_INTERFACE_ONLY)/q' "$header" | grep -c '^UTF8_PRIV_API')
status=0
for arg in "$@"; do
  kind="${arg%%=*}"
  file="${arg#*=}"
  symbols="$("$nm" --defined-only "$file")" || exit 1
  exported=$(printf '%s\n' "$symbols" | awk '$2 ~ /^[A-Z]$/ && $3 ~ /^utf8/' | wc -l)
  weak=$(printf '%s\n' "$symbols" | awk '$2 ~ /^[WV]$/ && $3 ~ /^utf8/' | wc -l)
  any=$(printf '%s\n' "$symbols" | awk '$3 ~ /^utf8/' | wc -l)
  functions=$(printf '%s\n' "$symbols" | awk '$2 ~ /^[TtWw]$/ && $3 ~ /^utf8[a-z_]*$/ && $3 !~ /^utf8_(priv|kern)_/ {print $3}')
  definitions=$(printf '%s\n' "$functions" | grep -c . | tr -d ' ')
  names=$(printf '%s\n' "$functions" | grep . | sort -u | wc -l)
  case "$kind" in
    weak) ok=$([ "$weak" -eq "$count" ] && [ "$exported" -eq "$count" ] && echo 1) ;;
    static) ok=$([ "$exported" -eq 0 ] && echo 1) ;;
    none) ok=$([ "$any" -eq 0 ] && echo 1) ;;
    once) ok=$([ "$definitions" -eq "$count" ] && [ "$names" -eq "$count" ] && echo 1) ;;
    *) echo "unknown kind $kind"; exit 2 ;;
  esac
  echo "$kind $(basename "$file"): $exported exported ($weak weak), $any in all, $definitions function definitions of $names names"
  [ "$ok" = 1 ] || { echo "  expected $kind"; status=1; }
done
exit "$status"
