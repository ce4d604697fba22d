#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Consumer test: installs the library (and, in a second build, the program)
# into temporary prefixes, then builds and runs the C and C++ programs under
# consumer/ against it with find_package, with pkg-config, with
# add_subdirectory and with FetchContent of this checkout (no network), and
# the C++17 consumer with the two headers copied into its sources.
# utfcpp, whose header is /usr/include/utf8.h too, must be installed
# (libutfcpp-dev; .ci/run installs it): our consumers must get our header
# all the same, and utfcpp's consumers must still get theirs with our
# prefix on their include path.
# Everything happens in one temporary directory, removed at the end
# (UTF8_CONSUMER_KEEP=1 keeps it). Exits non-zero when any step fails.
set -uo pipefail
source "$(dirname "$0")/common.sh"
use_temporary_directory consumer

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
jobs="${UTF8_CONSUMER_JOBS:-2}"
lib="$tmp/lib"            # library-only install
full="$tmp/full"          # library and program
data="$tmp/data"          # the program's data directory

# step NAME COMMAND... and steps_summary
source "$checkout/.ci/steps.sh"

configure_build_run() {  # SOURCE BUILD_DIR EXECUTABLE CMAKE_ARGS...
  local source="$1" build="$2" executable="$3"
  shift 3
  cmake -S "$source" -B "$build" "${generator[@]}" "${strict_consumer_flags[@]}" "$@" &&
    cmake --build "$build" -j "$jobs" &&
    "$build/$executable"
}

installed_layout() {  # PREFIX
  cmp "$checkout/libs/utf8.h" "$1/include/gapsearch/utf8.h" &&
    cmp "$checkout/libs/utf8.hpp" "$1/include/gapsearch/utf8.hpp" &&
    test ! -e "$1/include/utf8.h" &&
    test -f "$1/share/cmake/utf8/utf8Config.cmake" &&
    test -f "$1/share/cmake/utf8/utf8ConfigVersion.cmake" &&
    test -f "$1/share/cmake/utf8/utf8Targets.cmake" &&
    test -f "$1/share/pkgconfig/utf8.pc" &&
    test -f "$1/share/doc/libgapsearch-utf8-dev/copyright"
}

must_fail() { ! "$@"; }

utfcpp_consumer() {  # INCLUDE_DIR SOURCE: builds and runs SOURCE with -I INCLUDE_DIR
  local binary="$tmp/utfcpp-$(basename "$2" .cpp)"
  c++ -std=c++11 -Wall -Wextra -Wpedantic -Werror -I "$1" -o "$binary" "$2" && "$binary"
}

install_library() {  # the library alone: no program, no tests
  cmake -S "$checkout" -B "$tmp/build-lib" "${generator[@]}" \
        -DUTF8_BUILD_PROGRAM=OFF -DUTF8_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$lib" &&
    cmake --install "$tmp/build-lib"
}

install_program() {  # with a data directory outside the source tree
  cmake -S "$checkout" -B "$tmp/build-full" "${generator[@]}" -DUTF8_BUILD_TESTS=OFF \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$full" \
        -DGAPSEARCH_DATA_DIR="$data" -DGAPSEARCH_BOOK="$book" &&
    cmake --build "$tmp/build-full" -j "$jobs" &&
    cmake --install "$tmp/build-full"
}

run_program() {
  "$full/bin/gapsearch" >"$tmp/gapsearch.out" && test -s "$tmp/gapsearch.out" &&
    test -f "$data/debug.txt"
}

staged_install() {  # STAGE: install below DESTDIR=STAGE, then check the data
  local stage="$1"
  DESTDIR="$stage" cmake --install "$tmp/build-full" &&
    test -x "$stage$full/bin/gapsearch" &&
    test ! -e "$stage$data/debug.txt" &&
    { ! test -f "$book" || cmp "$book" "$stage$data/Alice_im_Wunderland.txt"; }
}

fills_data_directory() {
  staged_install "$tmp/stage1" &&
    cmp "$checkout/data/foovandrel.sample.txt" "$tmp/stage1$data/foovandrel.txt"
}

keeps_users_pattern() {
  mkdir -p "$tmp/stage2$data" && echo "mein _ Muster" >"$tmp/stage2$data/foovandrel.txt" &&
    staged_install "$tmp/stage2" &&
    test "$(cat "$tmp/stage2$data/foovandrel.txt")" = "mein _ Muster"
}

# A fresh clone of the committed tree, configured and run as the README's
# quick start says, the pattern edited and the program run again: no tracked
# file changes, and configuring again keeps the user's pattern.
fresh_clone_run() {
  local clone="$tmp/clone"
  git clone -q --no-local "$checkout" "$clone" &&
    (cd "$clone" && cmake --preset run -DGAPSEARCH_BOOK="$book" &&
       cmake --build build/run -j "$jobs" && build/run/gapsearch/gapsearch) &&
    cmp "$checkout/data/foovandrel.sample.txt" "$clone/data/foovandrel.txt" &&
    echo "Alice _ an" >"$clone/data/foovandrel.txt" &&
    (cd "$clone" && cmake --preset run >/dev/null && build/run/gapsearch/gapsearch) &&
    test "$(cat "$clone/data/foovandrel.txt")" = "Alice _ an" &&
    test -z "$(git -C "$clone" status --porcelain)"
}

step "library-only install" install_library
step "installed layout: include/gapsearch/utf8.h and utf8.hpp, CMake package, utf8.pc" installed_layout "$lib"

# utfcpp beside our install: its <utf8.h> is not shadowed by a prefix holding
# ours, and one unit can use both. The control shows that the first step
# fails where our header lies in include/ itself, as it once did.
if utfcpp_consumer "$tmp/no-such-dir" "$checkout/consumer/utfcpp/main.cpp" >/dev/null 2>&1; then
  step "utfcpp consumer with our prefix on its include path" \
    utfcpp_consumer "$lib/include" "$checkout/consumer/utfcpp/main.cpp"
  step "utfcpp's <utf8.h> and our <gapsearch/utf8.h> in one unit" \
    utfcpp_consumer "$lib/include" "$checkout/consumer/utfcpp/both.cpp"
  mkdir -p "$tmp/old-layout/include" && cp "$checkout/libs/utf8.h" "$tmp/old-layout/include/"
  step "control: our header in include/ shadows utfcpp's" must_fail \
    utfcpp_consumer "$tmp/old-layout/include" "$checkout/consumer/utfcpp/main.cpp"
  # utfcpp and our C++ layer in one program, through utf8::cpp: the target
  # puts no directory on the path in which <utf8.h> would find ours.
  step "find_package consumer (both: utfcpp and utf8::cpp in one unit)" configure_build_run \
    "$checkout/consumer/both" "$tmp/package-both" consumer_both -DCMAKE_PREFIX_PATH="$lib"
  step "add_subdirectory consumer (both: utfcpp and utf8::cpp in one unit)" configure_build_run \
    "$checkout/consumer/both" "$tmp/subdirectory-both" consumer_both \
    -DUTF8_CONSUMER_MODE=subdirectory -DUTF8_CHECKOUT="$checkout"
  both_pkg_config() {
    PKG_CONFIG_PATH="$lib/share/pkgconfig" pkg_config_consumer c++ both -std=c++17 \
      "$checkout/consumer/both/main.cpp"
  }
  step "pkg-config consumer (both: utfcpp and utf8.hpp in one unit)" both_pkg_config
  # utf8.hpp copied without its utf8.h finds utfcpp's <utf8.h> and stops
  # with its own message.
  copied_alone() {
    mkdir -p "$tmp/alone" && cp "$checkout/libs/utf8.hpp" "$tmp/alone/" &&
      printf '#include "utf8.hpp"\nint main() { return 0; }\n' >"$tmp/alone/main.cpp" &&
      ! c++ -std=c++17 -I "$tmp/alone" -c -o "$tmp/alone/main.o" "$tmp/alone/main.cpp" \
          2>"$tmp/alone/errors" &&
      grep -q "utf8.hpp: the utf8.h found is not this library's" "$tmp/alone/errors"
  }
  step "utf8.hpp without its utf8.h stops with its own #error" copied_alone
else
  missing "utfcpp's <utf8.h> (apt-get install libutfcpp-dev), for the utfcpp consumers" ||
    failed=$((failed + 1))
fi

for language in c cpp cpp17; do
  step "find_package consumer ($language)" configure_build_run \
    "$checkout/consumer/$language" "$tmp/package-$language" "consumer_$language" \
    -DCMAKE_PREFIX_PATH="$lib"
done
step "find_package asks for 1.4, the version of the C++ layer's current form" configure_build_run \
  "$checkout/consumer/cpp17" "$tmp/package-1.4" consumer_cpp17 \
  -DCMAKE_PREFIX_PATH="$lib" -DUTF8_REQUIRED_VERSION=1.4
step "find_package refuses another major version" must_fail \
  cmake -S "$checkout/consumer/c" -B "$tmp/package-v2" -DCMAKE_PREFIX_PATH="$lib" \
  -DUTF8_REQUIRED_VERSION=2.0

export PKG_CONFIG_PATH="$lib/share/pkgconfig"
step "pkg-config --modversion is $version" \
  test "$(pkg-config --modversion utf8)" = "$version"
step "pkg-config consumer (c)" pkg_config_consumer cc c \
  "$checkout/consumer/c/main.c" "$checkout/consumer/c/count.c"
step "pkg-config consumer (cpp)" pkg_config_consumer c++ cpp \
  "$checkout/consumer/cpp/main.cpp" "$checkout/consumer/cpp/words.cpp"
step "pkg-config consumer (cpp17)" pkg_config_consumer c++ cpp17 -std=c++17 \
  "$checkout/consumer/cpp17/main.cpp"
unset PKG_CONFIG_PATH

for language in c cpp cpp17; do
  step "add_subdirectory consumer ($language)" configure_build_run \
    "$checkout/consumer/$language" "$tmp/subdirectory-$language" "consumer_$language" \
    -DUTF8_CONSUMER_MODE=subdirectory -DUTF8_CHECKOUT="$checkout"
  step "FetchContent consumer ($language)" configure_build_run \
    "$checkout/consumer/$language" "$tmp/fetchcontent-$language" "consumer_$language" \
    -DUTF8_CONSUMER_MODE=fetchcontent -DUTF8_CHECKOUT="$checkout" \
    -DFETCHCONTENT_SOURCE_DIR_UTF8="$checkout"
done

if [ -f "$book" ]; then
  step "fresh clone: a run and an edited pattern leave the tracked files alone" fresh_clone_run
fi
# The commit that the FetchContent snippet of docs/packaging.md pins (that it
# holds the tree's header is .ci/release.sh's check), cloned from this
# repository and built into the C consumer.
pinned="$(sed -n 's/.*GIT_TAG \([0-9a-f]\{40\}\).*/\1/p' "$checkout/docs/packaging.md" | head -n 1)"
step "the pinned FetchContent commit ${pinned:-(none found)} builds the consumer (c)" \
  configure_build_run "$checkout/consumer/c" "$tmp/fetchcontent-pinned" consumer_c \
  -DUTF8_CONSUMER_MODE=fetchcontent -DUTF8_CHECKOUT="$checkout" -DUTF8_GIT_TAG="$pinned"

# The README's copy route: the two headers copied into a gapsearch/
# directory of a project's sources.
copy_route() {
  mkdir -p "$tmp/copy/gapsearch" &&
    cp "$checkout/libs/utf8.h" "$checkout/libs/utf8.hpp" "$tmp/copy/gapsearch/" &&
    c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -I "$tmp/copy" \
      -o "$tmp/copy/consumer_cpp17" "$checkout/consumer/cpp17/main.cpp" &&
    "$tmp/copy/consumer_cpp17"
}
step "copy route: utf8.h and utf8.hpp copied into the sources (cpp17)" copy_route

step "program build and install" install_program
step "installed program and header" sh -c \
  'test -x "$1/bin/gapsearch" && cmp "$2/libs/utf8.h" "$1/include/gapsearch/utf8.h"' sh "$full" "$checkout"
if [ -f "$book" ]; then
  step "installed program runs on its data directory" run_program
fi
# Staged installs (DESTDIR) put the sample pattern and the book into the data
# directory, but keep a pattern that is already there.
step "staged install fills the data directory" fills_data_directory
step "staged install keeps a user's pattern" keeps_users_pattern

steps_summary consumer
