# SPDX-License-Identifier: MIT
# Sourced first by every CI script, for what they share. It changes to the
# checkout and sets:
#   checkout     the checkout, an absolute path
#   build_root   where the build directories go: UTF8_CI_BUILD_ROOT (relative
#                to the checkout), by default build/; an absolute path
#   shared_data  the tests' data beside the checkout (../shared/data), or
#                UTF8_TEST_SHARED_DATA
#   book         the book in it, or GAPSEARCH_BOOK
#   version      the package version, from project() in CMakeLists.txt
#   strict_consumer_flags  the CMake arguments of the consumer builds
# and defines missing, use_temporary_directory and pkg_config_consumer
# (below).
checkout="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$checkout" || exit 1
build_root="${UTF8_CI_BUILD_ROOT:-build}"
case "$build_root" in
  /*) ;;
  *) build_root="$checkout/$build_root" ;;
esac
shared_data="${UTF8_TEST_SHARED_DATA:-$checkout/../shared/data}"
book="${GAPSEARCH_BOOK:-$shared_data/Alice_im_Wunderland.txt}"
version="$(sed -n 's/^project(utf8 VERSION \([0-9.]*\).*/\1/p' "$checkout/CMakeLists.txt")"

# The consumers build with warnings as errors, C at C99 and C++ at C++11,
# the oldest standards the header promises.
strict_consumer_flags=(
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  -DCMAKE_C_STANDARD=99 -DCMAKE_C_EXTENSIONS=OFF -DCMAKE_C_FLAGS="-Wall -Wextra -Wpedantic"
  -DCMAKE_CXX_STANDARD=11 -DCMAKE_CXX_EXTENSIONS=OFF -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic"
  --no-warn-unused-cli)

# missing WHAT: says that WHAT (a file of the shared data, a package) is
# missing and what needs it is left out; returns non-zero when CI=true,
# where nothing may be missing.
missing() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL  missing in CI: $1" >&2
    return 1
  fi
  echo "skip  missing, so left out: $1" >&2
}

# use_temporary_directory NAME: makes the directory $tmp, removed when the
# script exits unless UTF8_<NAME>_KEEP=1 (NAME in upper case) keeps it.
use_temporary_directory() {
  tmp="$(mktemp -d "${TMPDIR:-/tmp}/utf8-$1.XXXXXX")"
  local keep="UTF8_${1^^}_KEEP"
  if [ "${!keep:-0}" = 1 ]; then
    echo "$1: keeping $tmp"
  else
    trap 'rm -rf "$tmp"' EXIT
  fi
}

# pkg_config_consumer COMPILER LANGUAGE SOURCES...: builds SOURCES with the
# flags of `pkg-config --cflags utf8` (PKG_CONFIG_* as the caller set them)
# into $tmp/pkg-config-LANGUAGE, every warning an error, and runs it.
pkg_config_consumer() {
  local compiler="$1" language="$2" cflags
  shift 2
  cflags="$(pkg-config --cflags utf8)" &&
    "$compiler" $cflags -Wall -Wextra -Werror -o "$tmp/pkg-config-$language" "$@" &&
    "$tmp/pkg-config-$language"
}
