#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The README's C++ example (its one ```cpp block): compiled as it stands
at C++17 and C++20 with warnings as errors and without exceptions and RTTI,
then run; it must exit 0, which it does only when its results are right."""
import argparse
import os
import re
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--include", required=True, help="the include directory that holds gapsearch/utf8.hpp")
    args = parser.parse_args()

    with open(args.readme, encoding="utf-8") as f:
        blocks = re.findall(r"^```cpp\n(.*?)^```$", f.read(), re.S | re.M)
    if len(blocks) != 1:
        print(f"expected one ```cpp block in {args.readme}, found {len(blocks)}")
        return 1
    status = 0
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "example.cpp")
        with open(source, "w", encoding="utf-8") as f:
            f.write(blocks[0])
        for level in ("17", "20"):
            program = os.path.join(tmp, "example" + level)
            build = [args.compiler, "-std=c++" + level, "-Wall", "-Wextra", "-Werror",
                     "-fno-exceptions", "-fno-rtti", "-I", args.include, "-o", program, source]
            if subprocess.run(build).returncode != 0:
                print(f"C++{level}: the README's example does not compile")
                status = 1
            elif subprocess.run([program]).returncode != 0:
                print(f"C++{level}: the README's example exits non-zero (a wrong result)")
                status = 1
            else:
                print(f"C++{level}: the README's example compiles and its results are right")
    return status


if __name__ == "__main__":
    sys.exit(main())
