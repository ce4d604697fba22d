#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Package test: makes the Debian packages with the package preset (the data
# directory moved to a temporary path, so that the program can run from the
# unpacked package), checks their file lists and control fields, unpacks
# them with dpkg-deb -x into a temporary root, builds the C and C++
# consumers against the library there through find_package and pkg-config,
# and runs the program. Also: a build of the library alone packages it
# without a compiler, and no program package is made while the data
# directory is the source tree's. Everything happens in one temporary
# directory, removed at the end (UTF8_PACKAGE_KEEP=1 keeps it). Exits
# non-zero when any step fails.
set -uo pipefail
source "$(dirname "$0")/common.sh"
use_temporary_directory package

arch="$(dpkg --print-architecture)"
build="$tmp/build"
packages="$build/packages"
library_deb="$packages/libgapsearch-utf8-dev_${version}_all.deb"
program_deb="$packages/gapsearch_${version}_${arch}.deb"
data="$tmp/var/lib/gapsearch"   # the program's data directory
unpacked="$tmp/root"            # where dpkg-deb -x puts both packages

# step NAME COMMAND... and steps_summary
source "$checkout/.ci/steps.sh"

make_packages() {
  (cd "$checkout" && cmake --preset package -B "$build" -DGAPSEARCH_DATA_DIR="$data" \
                       -DGAPSEARCH_BOOK="$book") &&
    cmake --build "$build" -j "${UTF8_PACKAGE_JOBS:-2}" &&
    (cd "$build" && cpack -G DEB) &&
    test -f "$library_deb" && test -f "$program_deb"
}

# The regular files and links of a package, one path a line, sorted.
files_of() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ {print $6}' | sort; }

same_lines() {  # ACTUAL EXPECTED...: the lines of ACTUAL are EXPECTED, sorted
  local actual="$1"
  shift
  diff <(printf '%s\n' "$@" | sort) <(printf '%s\n' "$actual")
}

library_contents() {
  same_lines "$(files_of "$library_deb")" \
    ./usr/include/gapsearch/utf8.h \
    ./usr/include/gapsearch/utf8.hpp \
    ./usr/share/cmake/utf8/utf8Config.cmake \
    ./usr/share/cmake/utf8/utf8ConfigVersion.cmake \
    ./usr/share/cmake/utf8/utf8Targets.cmake \
    ./usr/share/pkgconfig/utf8.pc \
    ./usr/share/doc/libgapsearch-utf8-dev/copyright &&
    test "$(dpkg-deb -f "$library_deb" Package)" = libgapsearch-utf8-dev &&
    test "$(dpkg-deb -f "$library_deb" Architecture)" = all
}

program_contents() {
  local expected=(./usr/bin/gapsearch ./usr/share/doc/gapsearch/copyright
                  ".$data/foovandrel.txt" ".$data/debug.txt")
  [ -f "$book" ] && expected+=(".$data/Alice_im_Wunderland.txt")
  # Each output is taken whole before it is searched: grep -q in a pipe
  # would stop its writer early, which pipefail counts as a failure.
  local contents writable
  contents="$(dpkg-deb --contents "$program_deb")" &&
    writable="$(awk 'substr($1, 5) ~ /w/ {print $1, $6}' <<<"$contents")" &&
    same_lines "$(files_of "$program_deb")" "${expected[@]}" &&
    test "$(dpkg-deb -f "$program_deb" Package)" = gapsearch &&
    test "$(dpkg-deb -f "$program_deb" Architecture)" = "$arch" &&
    [[ "$(dpkg-deb -f "$program_deb" Depends)" == *libc6* ]] &&
    # debug.txt may be emptied by every user; nothing else is writable.
    test "$writable" = "-rw-rw-rw- .$data/debug.txt" &&
    # A changed pattern survives upgrades.
    test "$(dpkg-deb --info "$program_deb" conffiles)" = "$data/foovandrel.txt"
}

unpack() { dpkg-deb -x "$library_deb" "$unpacked" && dpkg-deb -x "$program_deb" "$unpacked"; }

# The licence of LICENSE, as the paragraph "Files: *" of a Debian copyright
# file gives it: each line indented by one space, an empty one as " .".
license_of_copyright_file() {  # FILE
  awk '/^Files: \*$/ {files = 1; next}
       files && /^License: / {body = 1; next}
       body && /^ / {print ($0 == " ." ? "" : substr($0, 2)); next}
       body {exit}' "$1"
}

copyright_file() {  # PACKAGE: its copyright file names the MIT licence of LICENSE
  local file="$unpacked/usr/share/doc/$1/copyright"
  head -n 1 "$file" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' &&
    grep -q '^License: Expat$' "$file" &&
    grep -q "^Copyright: $(sed -n 's/^Copyright (c) //p' "$checkout/LICENSE")$" "$file" &&
    diff <(sed -n '/^Permission/,$p' "$checkout/LICENSE") <(license_of_copyright_file "$file")
}

find_package_consumer() {  # LANGUAGE
  cmake -S "$checkout/consumer/$1" -B "$tmp/package-$1" "${strict_consumer_flags[@]}" \
        -DCMAKE_PREFIX_PATH="$unpacked/usr" &&
    cmake --build "$tmp/package-$1" &&
    "$tmp/package-$1/consumer_$1"
}

# The program reads the data directory compiled in, $data; it is pointed at
# the unpacked copy.
run_program() {
  mkdir -p "$(dirname "$data")" && ln -s "$unpacked$data" "$data" &&
    "$unpacked/usr/bin/gapsearch" >"$tmp/gapsearch.out" &&
    grep -q "^210	25	in ein \[großes\] Loch unter der \[Hecke\] schlüpfen	" "$tmp/gapsearch.out"
}

library_alone() {  # no compiler language enabled, one package
  local alone="$tmp/build-library"
  cmake -S "$checkout" -B "$alone" -DUTF8_BUILD_PROGRAM=OFF -DUTF8_BUILD_TESTS=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr &&
    (cd "$alone" && cpack -G DEB) &&
    test "$(ls "$alone/packages"/*.deb)" = "$alone/packages/libgapsearch-utf8-dev_${version}_all.deb" &&
    same_lines "$(files_of "$alone/packages/libgapsearch-utf8-dev_${version}_all.deb")" \
      "$(files_of "$library_deb")"
}

no_program_package_from_source_data() {
  local source_data="$tmp/build-source-data"
  cmake -S "$checkout" -B "$source_data" -DUTF8_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$source_data" -j "${UTF8_PACKAGE_JOBS:-2}" &&
    (cd "$source_data" && cpack -G DEB) &&
    test "$(cd "$source_data/packages" && ls ./*.deb)" = "./libgapsearch-utf8-dev_${version}_all.deb"
}

step "packages made with the package preset" make_packages
step "making the packages leaves the data directory alone" test ! -e "$data"
step "library package: file list and control fields" library_contents
step "program package: file list, modes, control fields, conffiles" program_contents
step "packages unpack with dpkg-deb -x" unpack
step "program package: the pattern is the tracked sample" \
  cmp "$checkout/data/foovandrel.sample.txt" "$unpacked$data/foovandrel.txt"
step "library package: copyright file with the MIT licence" copyright_file libgapsearch-utf8-dev
step "program package: copyright file with the MIT licence" copyright_file gapsearch
for language in c cpp; do
  step "find_package consumer of the unpacked library ($language)" find_package_consumer "$language"
done
# The sysroot puts the unpacked root before the paths that utf8.pc names;
# the library directory keeps out the machine's own .pc files.
export PKG_CONFIG_SYSROOT_DIR="$unpacked" PKG_CONFIG_LIBDIR="$unpacked/usr/share/pkgconfig"
step "pkg-config consumer of the unpacked library (c)" pkg_config_consumer cc c \
  "$checkout/consumer/c/main.c" "$checkout/consumer/c/count.c"
step "pkg-config consumer of the unpacked library (cpp)" pkg_config_consumer c++ cpp \
  "$checkout/consumer/cpp/main.cpp" "$checkout/consumer/cpp/words.cpp"
unset PKG_CONFIG_SYSROOT_DIR PKG_CONFIG_LIBDIR
if [ -f "$book" ]; then
  step "unpacked program runs on its data directory" run_program
else
  missing "the book ($book), for the run of the unpacked program" || failed=$((failed + 1))
fi
step "library alone: one package, no compiler" library_alone
step "no program package while the data directory is the source tree" \
  no_program_package_from_source_data

steps_summary package
