#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the README's examples on the book by a second implementation.

The rules of the program (byte filter, word table, pattern reading, search,
printed lines) are written out here once more, in Python and apart from the
program's code. For every example the README gives, the count and the first
position it states must be what these rules find in the book, and the built
program must print exactly the lines these rules give. The sample pattern's
line in the README and the program test's fixture are checked alike.

Scope: words are compared with Python's lower(), after decoding with
surrogateescape. That agrees with the program for letters below U+0500 and
for the bytes the book holds; malformed sequences may compare otherwise,
and no example here depends on them.

Exits 0 when everything agrees, 1 on a difference, 77 (skipped) when the
book is absent outside CI.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

WORD_SLOTS = 30000
WORD_BYTES = 19
PATTERN_SLOTS = 100
PATTERN_WORD_BYTES = 49
MAX_GAP = 255

ACCEPTED = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \n\0")
ACCEPTED |= set("äöüÄÖÜß".encode("utf-8"))


def read_text(data):
    """Words (bytes, at most 19) and whether each was cut."""
    words, cut = [], []
    current, in_word = bytearray(), False
    for byte in data:
        if byte not in ACCEPTED:
            continue
        if byte in (0x20, 0x0A):
            if in_word:
                words.append(bytes(current[:WORD_BYTES]))
                cut.append(len(current) > WORD_BYTES)
                current, in_word = bytearray(), False
            continue
        if len(words) == WORD_SLOTS:
            break
        current.append(byte)
        in_word = True
    if in_word:
        words.append(bytes(current[:WORD_BYTES]))
        cut.append(len(current) > WORD_BYTES)
    return words, cut


def read_pattern(data):
    """A list of slots ("gap", n) or ("word", bytes), or a refusal string."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    if data.endswith(b"\r\n"):
        data = data[:-2]
    elif data.endswith(b"\n"):
        data = data[:-1]
    slots = [[bytearray(), 0]]  # word bytes, gap count
    in_word = False
    for i, byte in enumerate(data):
        if byte == 0x5F:
            slots[-1][1] += 1
            if slots[-1][1] > MAX_GAP:
                return "gap too long"
        elif byte == 0x20:
            next_byte = data[i + 1] if i + 1 < len(data) else None
            if in_word or next_byte != 0x5F:
                if len(slots) == PATTERN_SLOTS:
                    return "too many slots"
                slots.append([bytearray(), 0])
                in_word = False
        else:
            slots[-1][0].append(byte)
            in_word = True
    result = []
    for word, gap in slots:
        if gap:
            result.append(("gap", gap))
        else:
            # The word as a string: up to 49 bytes, ending at a zero byte.
            result.append(("word", bytes(word[:PATTERN_WORD_BYTES]).split(b"\0")[0]))
    if not any(kind == "word" and word for kind, word in result):
        return "no word"
    return result


def folded(word):
    return word.split(b"\0")[0].decode("utf-8", "surrogateescape").lower()


def matches(pattern_word, words, cut, position):
    if position >= len(words) or not pattern_word:
        return False
    if cut[position]:
        return len(pattern_word) > WORD_BYTES and \
            folded(pattern_word[:WORD_BYTES]) == folded(words[position])
    return folded(pattern_word) == folded(words[position])


def search(slots, words, cut):
    """The printed lines, one per start position, in ascending order."""
    lines = []
    for start in range(len(words)):
        spans, offset, fits = [], start, True
        for kind, value in slots:
            if kind == "gap":
                spans.append((True, offset, offset + value))
                offset += value
            else:
                if not matches(value, words, cut, offset):
                    fits = False
                    break
                spans.append((False, offset, offset + 1))
                offset += 1
        if not fits:
            continue
        items = []
        for gap, begin, end in spans:
            shown = [words[n].split(b"\0")[0] + ("…".encode() if cut[n] else b"")
                     for n in range(begin, min(end, len(words)))]
            if shown:
                item = b" ".join(shown)
                items.append(b"[" + item + b"]" if gap else item)
        lines.append(str(start).encode() + b"\t" + b" ".join(items))
    return lines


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

    with open(args.book, "rb") as file:
        words, cut = read_text(file.read())
    with open(args.readme, encoding="utf-8") as file:
        readme = file.read()
    os.makedirs(args.data_dir, exist_ok=True)
    failures = 0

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
    for pattern, count, first in examples:
        slots = read_pattern(pattern.encode("utf-8"))
        lines = [] if isinstance(slots, str) else search(slots, words, cut)
        found = [int(line.split(b"\t")[0]) for line in lines]
        claim = f"{count} places" + (f", first at {first}" if first is not None else "")
        actual = f"{len(found)} places" + (f", first at {found[0]}" if found else "")
        print(f"{pattern!r}: README says {claim}; the rules find {actual}")
        if len(found) != count or (first is not None and (not found or found[0] != first)):
            failures += 1
            print("  the README is wrong here")
        check(pattern.encode("utf-8"), lines, repr(pattern))

    # The sample pattern and the line the README shows for it.
    with open(args.sample_pattern, "rb") as file:
        sample = file.read()
    lines = search(read_pattern(sample), words, cut)
    shown = [line.encode("utf-8") for line in re.findall(r"^\d+\t.*$", readme, re.M)]
    if not shown or any(line not in lines for line in shown):
        failures += 1
        print(f"the README shows {shown} for the sample pattern; the rules give {lines}")
    check(sample, lines, "sample pattern")

    for pattern_file, expected_file in args.fixture:
        with open(pattern_file, "rb") as file:
            pattern = file.read()
        with open(expected_file, "rb") as file:
            expected = file.read()
        lines = search(read_pattern(pattern), words, cut)
        if b"".join(line + b"\n" for line in lines) != expected:
            failures += 1
            print(f"{expected_file} differs from what the rules give for {pattern_file}")
        check(pattern, lines, pattern_file)

    print(f"{len(examples)} README examples, the sample pattern and "
          f"{len(args.fixture)} fixtures: {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
