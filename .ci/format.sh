#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sources' formatting (.clang-format, clang-format 14) over libs/,
# gapsearch/, tests/, fuzz/ and bench/:
#   bash .ci/format.sh           formats the tracked sources in place
#   bash .ci/format.sh --check   changes nothing; fails, naming the lines,
#                                where a source is not formatted (static
#                                checks run this)
set -euo pipefail
source "$(dirname "$0")/common.sh"

mapfile -t sources < <(git ls-files libs gapsearch tests fuzz bench |
                       grep -E '\.(c|cc|cpp|h|hpp)$')
case "${1:-}" in
  --check) clang-format --dry-run -Werror "${sources[@]}" ;;
  "") clang-format -i "${sources[@]}" ;;
  *) echo "usage: .ci/format.sh [--check]" >&2; exit 2 ;;
esac
