#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the README's examples on the book by a second implementation.

The rules of the program (byte filter, word table, pattern reading, search,
printed lines) are written out once more, apart from the program's code, in
tests/reference/gapsearch_reference.h; this script runs the small program
built from it (--reference) for each pattern. For every example the README
gives, the count and the first position it states must be what these rules
find in the book, and the built program must print exactly the lines these
rules give. Every result line the README shows must be one that these rules
give for the sample pattern or for one of the table's patterns, and the
program test's fixture is checked alike.

Exits 0 when everything agrees, 1 on a difference, 77 (skipped) when the
book is absent outside CI.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys


def reference_lines(reference, book, pattern, scratch):
    """The lines the program should print, by tests/reference's rules."""
    path = os.path.join(scratch, "reference_pattern.txt")
    with open(path, "wb") as file:
        file.write(pattern)
    done = subprocess.run([reference, book, path], capture_output=True, check=True)
    return done.stdout.splitlines()


# A README table row whose first cell is a pattern in backticks and whose
# last cell says what it finds: "N place(s)", optionally "at P" or
# "the first at P".
ROW = re.compile(r"^\|\s*`([^`]+)`(?:\s+or\s+`([^`]+)`)?\s*\|.*\|\s*([^|]*?)\s*\|\s*$")
FINDS = re.compile(r"^(\d+) places?(?:,? (?:the first )?at (\d+))?")


def readme_examples(readme):
    examples = []
    for line in readme.splitlines():
        row = ROW.match(line)
        if not row:
            continue
        finds = FINDS.match(row.group(3))
        if not finds:
            continue
        count = int(finds.group(1))
        first = int(finds.group(2)) if finds.group(2) else None
        for pattern in filter(None, (row.group(1), row.group(2))):
            examples.append((pattern, count, first))
    return examples


def run_program(program, data_dir, book, pattern):
    shutil.copyfile(book, os.path.join(data_dir, "Alice_im_Wunderland.txt"))
    with open(os.path.join(data_dir, "foovandrel.txt"), "wb") as file:
        file.write(pattern)
    done = subprocess.run([program], capture_output=True, check=False)
    return done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--book", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--sample-pattern", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--reference", required=True,
                        help="the reference program built from tests/reference")
    parser.add_argument("--data-dir", required=True)
    parser.add_argument("--fixture", nargs=2, action="append", default=[],
                        metavar=("PATTERN_FILE", "EXPECTED_FILE"))
    args = parser.parse_args()

    if not os.path.isfile(args.book):
        message = f"book not found at {args.book}"
        if os.environ.get("CI") == "true":
            print(message + " (required in CI)")
            return 1
        print(message + "; skipped")
        return 77

    with open(args.readme, encoding="utf-8") as file:
        readme = file.read()
    os.makedirs(args.data_dir, exist_ok=True)
    failures = 0

    def rules(pattern):
        return reference_lines(args.reference, args.book, pattern, args.data_dir)

    def check(pattern, expected_lines, label):
        nonlocal failures
        status, out = run_program(args.program, args.data_dir, args.book, pattern)
        expected = b"".join(line + b"\n" for line in expected_lines)
        if status != 0 or out != expected:
            failures += 1
            print(f"{label}: the program (status {status}) printed "
                  f"{len(out.splitlines())} lines, the rules give "
                  f"{len(expected_lines)}")
            for got, want in zip(out.splitlines(), expected_lines):
                if got != want:
                    print(f"  first difference: {got!r} / {want!r}")
                    break

    examples = readme_examples(readme)
    if not examples:
        print("no examples found in the README")
        return 1
    example_lines = set()
    for pattern, count, first in examples:
        lines = rules(pattern.encode("utf-8"))
        example_lines.update(lines)
        found = [int(line.split(b"\t")[0]) for line in lines]
        claim = f"{count} places" + (f", first at {first}" if first is not None else "")
        actual = f"{len(found)} places" + (f", first at {found[0]}" if found else "")
        print(f"{pattern!r}: README says {claim}; the rules find {actual}")
        if len(found) != count or (first is not None and (not found or found[0] != first)):
            failures += 1
            print("  the README is wrong here")
        check(pattern.encode("utf-8"), lines, repr(pattern))

    # The sample pattern, and the lines the README shows: the sample's first
    # one among them, each one printed for the sample or a table pattern.
    with open(args.sample_pattern, "rb") as file:
        sample = file.read()
    lines = rules(sample)
    shown = [line.encode("utf-8") for line in re.findall(r"^\d+\t.*$", readme, re.M)]
    if not shown or shown[0] not in lines:
        failures += 1
        print(f"the README shows {shown[:1]} for the sample pattern; the rules give {lines}")
    for line in shown:
        if line not in lines and line not in example_lines:
            failures += 1
            print(f"the README shows {line!r}, which no example's rules give")
    check(sample, lines, "sample pattern")

    for pattern_file, expected_file in args.fixture:
        with open(pattern_file, "rb") as file:
            pattern = file.read()
        with open(expected_file, "rb") as file:
            expected = file.read()
        lines = rules(pattern)
        if b"".join(line + b"\n" for line in lines) != expected:
            failures += 1
            print(f"{expected_file} differs from what the rules give for {pattern_file}")
        check(pattern, lines, pattern_file)

    print(f"{len(examples)} README examples, the sample pattern and "
          f"{len(args.fixture)} fixtures: {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
