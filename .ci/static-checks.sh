#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-tidy (the checks chosen in .clang-tidy) and cppcheck over the
# program, the fuzz targets, the C and C++ units that include the header and
# the checks of the C++ layer (utf8.hpp);
# the C unit compiles every function of the header, so the whole library is
# analyzed. Any finding fails. Then the formatting (.ci/format.sh --check),
# the header compiled as the main file, .ci/release.sh check (one header per
# version) and .ci/figures.sh --check (the documented costs of the header).
#
# UTF8_CI_BUILD_ROOT (default build) is where the compile database goes.
set -euo pipefail
source "$(dirname "$0")/common.sh"

build="$build_root/ci-static"
cmake --preset clang -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

cxx_sources=(gapsearch/gapsearch.cpp gapsearch/data_files.cpp gapsearch/main.cpp tests/multi_tu/cxx_unit.cpp
             tests/cxx/layer_check.cpp fuzz/*.cpp)
c_sources=(tests/multi_tu/c_unit.c)

echo "== clang-tidy"
# One file per run: clang-tidy 14 can crash when one run parses several.
for source in "${cxx_sources[@]}" "${c_sources[@]}"; do
  clang-tidy -p "$build" --quiet "$source" 2> >(grep -v 'warnings generated' >&2)
done

echo "== cppcheck"
common=(--quiet --enable=warning,performance,portability --error-exitcode=1
        --inline-suppr --suppress=missingIncludeSystem -I libs -I tests)
cppcheck "${common[@]}" --std=c++17 --language=c++ -I gapsearch \
  -DGAPSEARCH_DATA_DIR='"/data"' -DGAPSEARCH_VERSION='"0"' "${cxx_sources[@]}"
cppcheck "${common[@]}" --std=c99 --language=c "${c_sources[@]}"
# Plain char unsigned, as some platforms have it.
cppcheck "${common[@]}" --std=c99 --language=c -D__CHAR_UNSIGNED__ "${c_sources[@]}"
echo "== formatting"
# .clang-format over libs/, gapsearch/, tests/, fuzz/ and bench/; bash
# .ci/format.sh formats them.
bash .ci/format.sh --check

echo "== the header as the main file"
# As an editor parses it: the per-width part compiles once more there.
gcc -x c -std=c99 -fsyntax-only -Wall -Wextra -Wpedantic -Werror libs/utf8.h
g++ -x c++ -std=c++11 -fsyntax-only -Wall -Wextra -Wpedantic -Werror libs/utf8.h
clang -x c -std=c99 -fsyntax-only -Wall -Wextra -Wpedantic -Werror libs/utf8.h
clang++ -x c++ -std=c++11 -fsyntax-only -Wall -Wextra -Wpedantic -Werror libs/utf8.h

echo "== the release and the figures"
# The FetchContent pin holds the tree's header under one version
# (docs/packaging.md, "Releasing the header"); the documented code bytes of
# a unit that includes the header are this header's (docs/design.md).
bash .ci/release.sh check
bash .ci/figures.sh --check
echo "static checks clean"
