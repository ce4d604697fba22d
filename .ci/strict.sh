#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Users' strict builds: compiles consumer/strict/strict.c as C99 and
# consumer/strict/strict.cpp as C++11, each including the header and calling
# every function, with gcc and clang at -O2 and every warning an error, under
# the flag sets below; once as they are, once with UTF8_NO_KERNELS and once
# with UTF8_STATIC. Each program is run too. Exits non-zero on the first
# warning or failure.
set -euo pipefail
cd "$(dirname "$0")/.."

tmp="$(mktemp -d "${TMPDIR:-/tmp}/utf8-strict.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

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
IFS=. read -r major minor patch < <(sed -n 's/^project(utf8 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
expected=$((major * 10000 + minor * 100 + patch))

builds=0
build() {  # NAME COMPILER SOURCE FLAGS...
  local name="$1" compiler="$2" source="$3"
  shift 3
  for variant in "" -DUTF8_NO_KERNELS -DUTF8_STATIC; do
    local exe="$tmp/$name${variant:+-${variant#-D}}"
    echo "== $name ${variant:-(default)}"
    "$compiler" "$@" $variant -DSTRICT_EXPECTED_VERSION="$expected" -I libs \
      -o "$exe" "$source"
    "$exe"
    builds=$((builds + 1))
  done
}

build gcc-c gcc consumer/strict/strict.c "${c_flags[@]}"
build gxx-cxx g++ consumer/strict/strict.cpp "${gxx_flags[@]}"
build clang-c clang consumer/strict/strict.c "${c_flags[@]}"
build clangxx-cxx clang++ consumer/strict/strict.cpp "${cxx_flags[@]}"
build clang-c-everything clang consumer/strict/strict.c "${everything_c[@]}"
build clangxx-cxx-everything clang++ consumer/strict/strict.cpp "${everything_cxx[@]}"
echo "strict builds clean: $builds"
