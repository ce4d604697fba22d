#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The build options add to the flags instead of replacing them: configures
# the sanitize preset with plain char unsigned and the avx2 form of the
# kernels as well and checks that every compile command of the project's
# targets has the sanitizers, unsigned char, UTF8_KERNELS=avx2, -mavx2 and
# the warnings, and that the programs link with the sanitizers.
set -euo pipefail
source "$(dirname "$0")/common.sh"

build="$build_root/ci-options"
cmake --preset sanitize -B "$build" -DUTF8_UNSIGNED_CHAR=ON -DUTF8_KERNELS=avx2 \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

python3 - "$build" <<'PY'
import json, os, sys
build = sys.argv[1]
commands = json.load(open(os.path.join(build, "compile_commands.json")))
wanted = ["-fsanitize=address,undefined", "-funsigned-char", "-DUTF8_KERNELS=avx2",
          "-mavx2", "-Wall", "-Wextra", "-Wpedantic"]
bad = [(c["file"], [w for w in wanted if w not in c["command"].split()]) for c in commands]
bad = [b for b in bad if b[1]]
for file, missing in bad:
    print(f"{file}: no {' '.join(missing)}", file=sys.stderr)
ninja = open(os.path.join(build, "build.ninja")).read()
links = [l for l in ninja.splitlines() if l.startswith("  LINK_FLAGS")]
unsanitized = [l for l in links if "-fsanitize=address,undefined" not in l]
if unsanitized or not links:
    print(f"{len(unsanitized)} of {len(links)} links without the sanitizers", file=sys.stderr)
if bad or unsanitized or not links:
    sys.exit(1)
print(f"options combine: {len(commands)} compile commands, {len(links)} links")
PY
