#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release step of the header (docs/packaging.md, "Releasing the
# header"): one header per version number. The version is bumped before the
# first change of the header after a release; a release pins its commit in
# the FetchContent snippet of docs/packaging.md.
#   .ci/release.sh check          (the default; CI runs it) the header,
#                                 CMakeLists.txt and the newest CHANGELOG.md
#                                 heading give one version, the snippet pins
#                                 a commit of this repository, and the
#                                 header is the one of the last pinned
#                                 commit of the same version, if any (a
#                                 version no pin carries yet is unreleased)
#   .ci/release.sh version X.Y.Z  sets the version in the header and in
#                                 CMakeLists.txt (the CHANGELOG is written
#                                 by hand)
#   .ci/release.sh pin [--tag]    pins HEAD, whose header must be the
#                                 tree's, in docs/packaging.md and commits
#                                 that; --tag then tags it as below
#   .ci/release.sh tag            tags the pinned commit vX.Y.Z (an
#                                 annotated tag, X.Y.Z its header's
#                                 version), for those who clone with tags
set -euo pipefail
source "$(dirname "$0")/common.sh"

snippet=docs/packaging.md
pin_of() { sed -n 's/.*GIT_TAG \([0-9a-f]\{40\}\).*/\1/p' "$snippet" | head -n 1; }
header_version() {  # the version that the header on standard input names
  sed -n 's/^#define UTF8_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' | paste -sd.
}
changelog_version() { sed -n 's/^## \([0-9][0-9.]*\)$/\1/p' CHANGELOG.md | head -n 1; }

# Every commit the snippet has pinned, newest first: the pin in the tree,
# then the pins of the snippet's history.
pins() {
  local commit
  {
    pin_of
    git log --format=%H -- "$snippet" | while read -r commit; do
      git show "$commit:$snippet" | pin_of
    done
  } | awk 'NF && !seen[$0]++'
}

# The last pinned commit whose header carries version $1, if any.
last_pin_of_version() {
  local pin
  while read -r pin; do
    git cat-file -e "$pin^{commit}" 2>/dev/null || continue
    if [ "$(git show "$pin:libs/utf8.h" | header_version)" = "$1" ]; then
      echo "$pin"
      return 0
    fi
  done < <(pins)
}

steps() {
  echo "One header per version (docs/packaging.md, \"Releasing the header\"):" >&2
  echo "  - to change the header after a release, first" >&2
  echo "    bash .ci/release.sh version X.Y.Z (the next version) and a heading" >&2
  echo "    '## X.Y.Z' at the top of CHANGELOG.md, in a commit of their own;" >&2
  echo "  - to release: write the changes under that heading, commit, then" >&2
  echo "    bash .ci/release.sh pin --tag (pins and tags that commit)." >&2
}

check() {
  local pin released failed=0 header_v changelog_v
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
    echo "release: the GIT_TAG of $snippet (${pin:-none found}) is no commit of this repository" \
         "(a shallow clone lacks the history: git fetch --unshallow)." >&2
    failed=1
  fi
  released="$(last_pin_of_version "$header_v")"
  if [ -n "$released" ] && ! git show "$released:libs/utf8.h" | cmp -s - libs/utf8.h; then
    echo "release: libs/utf8.h differs from the header that was released as $header_v" \
         "(pinned at $released), and still says $header_v." >&2
    failed=1
  fi
  if [ "$failed" -ne 0 ]; then
    steps
    return 1
  fi
  if [ -n "$released" ]; then
    echo "release: $header_v, released at $released, is the tree's header"
  else
    echo "release: $header_v is not released yet (the snippet pins $pin," \
         "$(git show "$pin:libs/utf8.h" | header_version))"
  fi
}

tag_pin() {
  local pin v
  pin="$(pin_of)"
  git cat-file -e "$pin^{commit}" 2>/dev/null || { echo "release: no pinned commit to tag" >&2; return 1; }
  v="$(git show "$pin:libs/utf8.h" | header_version)"
  if git rev-parse -q --verify "refs/tags/v$v" >/dev/null; then
    if [ "$(git rev-parse "v$v^{commit}")" = "$pin" ]; then
      echo "release: v$v already tags $pin"
      return 0
    fi
    echo "release: v$v already tags $(git rev-parse "v$v^{commit}"), not the pin $pin" >&2
    return 1
  fi
  git tag -a "v$v" -m "utf8.h $v" "$pin"
  echo "release: tagged $pin v$v (git push origin v$v to publish it)"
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
  git commit -q -m "Pin utf8.h $version in the FetchContent snippet" \
    -m "docs/packaging.md's GIT_TAG names $head, the release commit." -- "$snippet"
  check
  if [ "${1:-}" = --tag ]; then
    tag_pin
  fi
}

case "${1:-check}" in
  check) check ;;
  version) set_version "${2:?usage: .ci/release.sh version X.Y.Z}" ;;
  pin) pin_head "${2:-}" ;;
  tag) tag_pin ;;
  *) echo "usage: .ci/release.sh [check | version X.Y.Z | pin [--tag] | tag]" >&2; exit 2 ;;
esac
