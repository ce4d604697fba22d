#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Users' strict builds: compiles tests/levels/every_function.c as C99 and
# as C++11 (every_function.cpp), which call every function of the header,
# with gcc and clang at -O2 and every warning an error, under the flag sets
# below; once as they are, once with UTF8_NO_KERNELS, once with UTF8_STATIC
# and once with UTF8_INTERFACE_ONLY, linked with tests/levels/definitions.c
# (built as C under the same warnings), which holds the definitions. The
# C++17 layer's checks (tests/cxx/layer_check.cpp, its test helpers taken as
# system headers so that only utf8.hpp and utf8.h are judged) are built at
# C++17 and C++20 under the C++ flag sets, without exceptions and RTTI.
# Each program is run too. Exits non-zero on the first warning or failure.
set -euo pipefail
source "$(dirname "$0")/common.sh"
use_temporary_directory strict

common=(-O2 -Werror -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion
        -Wshadow -Wcast-qual)
c_flags=(-std=c99 "${common[@]}" -Wcast-align -Wundef -Wstrict-prototypes
         -Wmissing-prototypes -Wdeclaration-after-statement)
cxx_flags=(-std=c++11 "${common[@]}" -Wold-style-cast
           -Wzero-as-null-pointer-constant -Wmissing-declarations)
# -Wuseless-cast exists in gcc only.
gxx_flags=("${cxx_flags[@]}" -Wuseless-cast)
# clang's -Weverything, less the groups that only concern other standards
# (C++98 compatibility) and struct padding. In C nothing more is needed.
everything_c=(-std=c99 -O2 -Werror -Weverything -Wno-padded)
everything_cxx=(-std=c++11 -O2 -Werror -Weverything -Wno-c++98-compat
                -Wno-c++98-compat-pedantic -Wno-padded)

# The package version from CMakeLists.txt as one number, for the programs to
# compare with UTF8_VERSION.
IFS=. read -r major minor patch <<<"$version"
expected=$((major * 10000 + minor * 100 + patch))

# The definitions for the UTF8_INTERFACE_ONLY builds, one object per C
# compiler and flag set.
echo "== definitions"
gcc "${c_flags[@]}" -I libs -c -o "$tmp/gcc.o" tests/levels/definitions.c
clang "${c_flags[@]}" -I libs -c -o "$tmp/clang.o" tests/levels/definitions.c
clang "${everything_c[@]}" -I libs -c -o "$tmp/clang-everything.o" tests/levels/definitions.c

builds=0
build() {  # NAME COMPILER SOURCE DEFINITIONS_OBJECT FLAGS...
  local name="$1" compiler="$2" source="$3" definitions="$4"
  shift 4
  for variant in "" -DUTF8_NO_KERNELS -DUTF8_STATIC -DUTF8_INTERFACE_ONLY; do
    local exe="$tmp/$name${variant:+-${variant#-D}}"
    local objects=()
    [ "$variant" = -DUTF8_INTERFACE_ONLY ] && objects=("$definitions")
    echo "== $name ${variant:-(default)}"
    "$compiler" "$@" $variant -DEVERY_FUNCTION_EXPECTED_VERSION="$expected" -I libs \
      -o "$exe" "$source" "${objects[@]}"
    "$exe" >/dev/null || { "$exe"; exit 1; }
    builds=$((builds + 1))
  done
}

c=tests/levels/every_function.c
cxx=tests/levels/every_function.cpp
build gcc-c gcc "$c" "$tmp/gcc.o" "${c_flags[@]}"
build gxx-cxx g++ "$cxx" "$tmp/gcc.o" "${gxx_flags[@]}"
build clang-c clang "$c" "$tmp/clang.o" "${c_flags[@]}"
build clangxx-cxx clang++ "$cxx" "$tmp/clang.o" "${cxx_flags[@]}"
build clang-c-everything clang "$c" "$tmp/clang-everything.o" "${everything_c[@]}"
build clangxx-cxx-everything clang++ "$cxx" "$tmp/clang-everything.o" "${everything_cxx[@]}"
layer() {  # NAME COMPILER FLAGS...
  local name="$1" compiler="$2"
  shift 2
  for level in 17 20; do
    echo "== $name layer c++$level"
    "$compiler" "$@" -std=c++$level -fno-exceptions -fno-rtti -isystem tests -I libs \
      -o "$tmp/$name-layer$level" tests/cxx/layer_check.cpp
    "$tmp/$name-layer$level" >/dev/null || { "$tmp/$name-layer$level"; exit 1; }
    builds=$((builds + 1))
  done
}
# The same flag sets as above; the later -std wins.
layer gxx g++ "${gxx_flags[@]}"
layer clangxx clang++ "${cxx_flags[@]}"
layer clangxx-everything clang++ "${everything_cxx[@]}"
echo "strict builds clean: $builds"
