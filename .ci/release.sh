#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release step of the header (docs/packaging.md, "Releasing the
# header"): the FetchContent snippet in docs/packaging.md pins a commit, and
# that commit must hold the header as it stands, under a version of its own.
#   .ci/release.sh check          (the default; CI runs it) the pinned
#                                 commit's libs/utf8.h is the tree's, and the
#                                 header, CMakeLists.txt and the newest
#                                 CHANGELOG.md heading give one version
#   .ci/release.sh version X.Y.Z  sets the version in the header and in
#                                 CMakeLists.txt (the CHANGELOG is written
#                                 by hand)
#   .ci/release.sh pin            pins HEAD, whose header must be the tree's,
#                                 in docs/packaging.md and commits that
set -euo pipefail
source "$(dirname "$0")/common.sh"

snippet=docs/packaging.md
pin_of() { sed -n 's/.*GIT_TAG \([0-9a-f]\{40\}\).*/\1/p' "$snippet" | head -n 1; }
header_version() {  # the version that the header on standard input names
  sed -n 's/^#define UTF8_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' | paste -sd.
}
changelog_version() { sed -n 's/^## \([0-9][0-9.]*\)$/\1/p' CHANGELOG.md | head -n 1; }

check() {
  local pin failed=0 header_v changelog_v
  pin="$(pin_of)"
  header_v="$(header_version <libs/utf8.h)"
  changelog_v="$(changelog_version)"
  if [ "$header_v" != "$version" ] || [ "$changelog_v" != "$version" ]; then
    echo "release: the versions differ: libs/utf8.h $header_v, CMakeLists.txt $version," \
         "CHANGELOG.md's newest heading $changelog_v." >&2
    echo "  Fix: bash .ci/release.sh version X.Y.Z, and a heading '## X.Y.Z' in CHANGELOG.md." >&2
    failed=1
  fi
  if [ -z "$pin" ] || ! git cat-file -e "$pin^{commit}" 2>/dev/null; then
    echo "release: the GIT_TAG of $snippet (${pin:-none found}) is no commit of this repository." >&2
    failed=1
  elif ! git show "$pin:libs/utf8.h" | cmp -s - libs/utf8.h; then
    echo "release: libs/utf8.h differs from the one at the pinned commit $pin" \
         "($(git show "$pin:libs/utf8.h" | header_version) there, $header_v here)." >&2
    failed=1
  fi
  if [ "$failed" -ne 0 ]; then
    echo "To release the header as it stands (docs/packaging.md, \"Releasing the header\"):" >&2
    echo "  1. bash .ci/release.sh version X.Y.Z   (a new version, unless this one is unreleased)" >&2
    echo "  2. write the changes under '## X.Y.Z' at the top of CHANGELOG.md" >&2
    echo "  3. git commit -am 'utf8.h X.Y.Z'" >&2
    echo "  4. bash .ci/release.sh pin             (pins that commit and commits the pin)" >&2
    return 1
  fi
  echo "release: $version, pinned at $pin, holds the tree's header"
}

set_version() {  # X.Y.Z
  local major minor patch
  [[ "$1" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || { echo "release: not X.Y.Z: $1" >&2; return 2; }
  major="${BASH_REMATCH[1]}" minor="${BASH_REMATCH[2]}" patch="${BASH_REMATCH[3]}"
  sed -i -e "s/^#define UTF8_VERSION_MAJOR [0-9]*$/#define UTF8_VERSION_MAJOR $major/" \
         -e "s/^#define UTF8_VERSION_MINOR [0-9]*$/#define UTF8_VERSION_MINOR $minor/" \
         -e "s/^#define UTF8_VERSION_PATCH [0-9]*$/#define UTF8_VERSION_PATCH $patch/" libs/utf8.h
  sed -i "s/^project(utf8 VERSION [0-9.]*/project(utf8 VERSION $1/" CMakeLists.txt
  echo "release: libs/utf8.h and CMakeLists.txt say $1 (now CHANGELOG.md: '## $1')"
}

pin_head() {
  local head
  head="$(git rev-parse HEAD)"
  if ! git show "HEAD:libs/utf8.h" | cmp -s - libs/utf8.h; then
    echo "release: libs/utf8.h has changes that are not committed; commit them first." >&2
    return 1
  fi
  sed -i "s/GIT_TAG [0-9a-f]\{40\}/GIT_TAG $head/" "$snippet"
  git commit -q -m "docs/packaging.md: the FetchContent snippet pins $head (utf8.h $version)" -- "$snippet"
  check
}

case "${1:-check}" in
  check) check ;;
  version) set_version "${2:?usage: .ci/release.sh version X.Y.Z}" ;;
  pin) pin_head ;;
  *) echo "usage: .ci/release.sh [check | version X.Y.Z | pin]" >&2; exit 2 ;;
esac
