#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's two commands, as a user runs them: the program on the book,
# then the tests. Neither build may turn warnings into errors, so that a
# newer compiler with a new warning does not stop a user; the developer and
# CI presets do that.
set -euo pipefail
source "$(dirname "$0")/common.sh"

cmake --workflow --preset run
cmake --workflow --preset test

for preset in run default; do
  dir="build/$preset"
  if grep -q '^CMAKE_COMPILE_WARNING_AS_ERROR:BOOL=ON' "$dir/CMakeCache.txt" ||
     grep -q -e '-Werror' -e '/WX' "$dir/build.ninja"; then
    echo "the $preset preset turns warnings into errors; only the developer and CI presets may" >&2
    exit 1
  fi
done
echo "run and default: warnings stay warnings"
