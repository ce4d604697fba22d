#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes the table of the benchmark suite: for each function and input, this
library's throughput, the best peer's throughput and name, and the ratio
ours / best peer (above 1 is faster). Prints the table; optionally writes
RESULTS.md (with the program timing from hyperfine) and the chart data."""
import argparse
import json
import math
import statistics
from collections import defaultdict

CLASSES = ["book", "ascii", "greek", "cyrillic", "cjk", "malformed"]
SIZES = ["64B", "256B", "4KiB", "1MiB"]
# The functions whose ASCII throughput should be within 1.25 x of glibc.
CLOSE_TO_GLIBC = {"utf8size": "strlen", "utf8cpy": "strcpy",
                  "utf8cat": "strcat", "utf8str": "strstr"}


# {(function, class, size): share of the input that the job examines}, for
# the rows whose answer is decided before the end of the input (validation
# and case-insensitive comparison of the malformed mix); their throughput
# counts only those bytes.
EXAMINED = {}


def load(path):
    """{(function, impl, class, size): median bytes per second}."""
    with open(path) as f:
        data = json.load(f)
    runs = defaultdict(list)
    medians = {}
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"])
        parts = name.split("/")
        if "examined" in b:
            EXAMINED[(parts[0], parts[2], parts[3])] = b["examined"]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = b["bytes_per_second"]
        else:
            runs[name].append(b["bytes_per_second"])
    result = {}
    for name in set(runs) | set(medians):
        value = medians.get(name)
        if value is None:
            value = statistics.median(runs[name])
        parts = name.split("/")
        result[tuple(parts[:4])] = value
    return result, data.get("context", {})


def rate(bps):
    if bps >= 1e9:
        return f"{bps / 1e9:.2f} GB/s"
    return f"{bps / 1e6:.0f} MB/s"


def rows(results):
    ours = {}
    peers = defaultdict(dict)
    for (function, impl, cls, size), bps in results.items():
        if impl == "utf8":
            ours[(function, cls, size)] = bps
        else:
            peers[(function, cls, size)][impl] = bps
    functions = sorted({k[0] for k in ours})
    out = []
    for function in functions:
        for cls in CLASSES:
            for size in SIZES:
                key = (function, cls, size)
                if key not in ours or not peers.get(key):
                    continue
                best = max(peers[key], key=peers[key].get)
                out.append((function, cls, size, ours[key], best,
                            peers[key][best], ours[key] / peers[key][best],
                            peers[key]))
    return out


def table(table_rows):
    lines = ["| function | input | ours | best peer | peer | ours / peer |",
             "|---|---|---:|---:|---|---:|"]
    for function, cls, size, mine, best, best_bps, ratio, _ in table_rows:
        mark = "" if ratio >= 1.0 else " **<1**"
        share = EXAMINED.get((function, cls, size))
        if share is not None:
            size = f"{size} (first {share * 100:.2g} %)"
        lines.append(f"| {function} | {cls} {size} | {rate(mine)} | "
                     f"{rate(best_bps)} | {best} | {ratio:.2f}{mark} |")
    return "\n".join(lines)


def summary(table_rows, baseline_rows=None):
    by_function = defaultdict(list)
    for r in table_rows:
        by_function[r[0]].append(r)
    before = defaultdict(list)
    for r in baseline_rows or []:
        before[r[0]].append(r[6])
    head = ("| function | inputs | at least 1.0 x | at least 0.95 x | "
            "lowest ratio (input, peer) | median ratio |")
    rule = "|---|---:|---:|---:|---|---:|"
    if baseline_rows:
        head += " median ratio before the fast paths |"
        rule += "---:|"
    lines = [head, rule]
    for function, rs in sorted(by_function.items()):
        low = min(rs, key=lambda r: r[6])
        met = sum(1 for r in rs if r[6] >= 1.0)
        near = sum(1 for r in rs if r[6] >= 0.95)
        line = (f"| {function} | {len(rs)} | {met} | {near} | {low[6]:.2f} "
                f"({low[1]} {low[2]}, {low[4]}) | "
                f"{statistics.median(r[6] for r in rs):.2f} |")
        if baseline_rows:
            line += (f" {statistics.median(before[function]):.2f} |"
                     if before[function] else " |")
        lines.append(line)
    return "\n".join(lines)


def glibc_targets(table_rows):
    lines = ["| function | input | ours / glibc | within 1.25 x |",
             "|---|---|---:|---|"]
    for function, cls, size, mine, _, _, _, peers in table_rows:
        peer = CLOSE_TO_GLIBC.get(function)
        if cls == "ascii" and peer in peers:
            ratio = mine / peers[peer]
            lines.append(f"| {function} vs {peer} | ascii {size} | {ratio:.2f} | "
                         f"{'yes' if ratio >= 1 / 1.25 else 'no'} |")
    return "\n".join(lines)


UNICODE_PEERS = ("icu.", "utf8proc", "utfcpp.")
# Functions whose result equals a glibc byte function's on valid UTF-8, with
# that function; the inputs they count on (None: every input).
GLIBC_SAME = [
    ("utf8size", "strlen", None), ("utf8size_lazy", "strlen", None),
    ("utf8nsize_lazy", "strnlen", None), ("utf8cpy", "strcpy", None),
    ("utf8cat", "strcat", None), ("utf8ncat", "strncat", None),
    ("utf8ncpy", "strncpy", None), ("utf8dup", "strdup", None),
    ("utf8dup_ex", "strdup", None), ("utf8ndup", "strndup", None),
    ("utf8ndup_ex", "strndup", None), ("utf8cmp", "strcmp", None),
    ("utf8ncmp", "strncmp", None), ("utf8str", "strstr", None),
    ("utf8str@end", "strstr", None), ("utf8chr", "strchr", None),
    ("utf8chr@end", "strchr", None), ("utf8rchr", "strrchr", None),
    ("utf8cspn", "strcspn", None), ("utf8pbrk", "strpbrk", None),
    ("utf8spn", "strspn", ["ascii"]),  # an ASCII set on ASCII input only
]
CASE_GLIBC = [("utf8casecmp", "strcasecmp"), ("utf8ncasecmp", "strncasecmp"),
              ("utf8casestr", "strcasestr"), ("utf8casestr@end", "strcasestr")]
LENGTHS = ["utf8len", "utf8nlen", "utf8valid", "utf8nvalid"]


class Target_table:
    """A table of targets: each with the rows it counts on (ratio, row name),
    how many meet it and the lowest ratio, then the rows below each."""

    def __init__(self):
        self.lines = ["| target | rows | met | lowest ratio (row) | verdict |",
                      "|---|---:|---:|---|---|"]
        self.misses = {}

    def add(self, name, ratios, need):
        if not ratios:
            return
        low = min(ratios, key=lambda r: r[0])
        met = sum(1 for r in ratios if r[0] >= need)
        self.lines.append(f"| {name} | {len(ratios)} | {met} | {low[0]:.2f} ({low[1]}) | "
                          f"{'met' if met == len(ratios) else 'missed'} |")
        self.misses[name] = sorted((r for r in ratios if r[0] < need), key=lambda r: r[0])

    def text(self):
        text = "\n".join(self.lines) + "\n"
        for name, rs in self.misses.items():
            if rs:
                shown = ", ".join(f"{r[1]} {r[0]:.2f}" for r in rs[:40])
                more = f" and {len(rs) - 40} more" if len(rs) > 40 else ""
                text += f"\n- below, {name}: {shown}{more}\n"
        return text


def targets(results):
    """The targets of the work on speed, each with the rows it counts on,
    how many meet it and the lowest ratio."""
    ours = {(f, c, z): v for (f, i, c, z), v in results.items() if i == "utf8"}
    table = Target_table()
    add = table.add

    unicode = []
    for (f, c, z), v in ours.items():
        peers = [b for (f2, i, c2, z2), b in results.items()
                 if f2 == f and c2 == c and z2 == z and i.startswith(UNICODE_PEERS)]
        if peers:
            unicode.append((v / max(peers), f"{f} {c} {z}"))
    add("every function at least 1.0 x the best of ICU, utf8proc, utfcpp",
        unicode, 1.0)
    glibc = []
    for f, peer, classes in GLIBC_SAME:
        for c in CLASSES:
            for z in ("4KiB", "1MiB"):
                if classes and c not in classes:
                    continue
                b = results.get((f, peer, c, z))
                if b and (f, c, z) in ours:
                    glibc.append((ours[(f, c, z)] / b, f"{f} vs {peer} {c} {z}"))
    add("glibc's job at least 0.8 x glibc (4 KiB and more)", glibc, 0.8)
    case = []
    for f, peer in CASE_GLIBC:
        for z in ("4KiB", "1MiB"):
            b = results.get((f, peer, "ascii", z))
            if b and (f, "ascii", z) in ours:
                case.append((ours[(f, "ascii", z)] / b, f"{f} vs {peer} ascii {z}"))
    add("case-insensitive at least 0.5 x glibc's ASCII-only (ASCII, 4 KiB and more)",
        case, 0.5)
    strlen_rows = []
    for f in LENGTHS:
        for z in SIZES:
            b = results.get(("utf8size", "strlen", "ascii", z))
            if b and (f, "ascii", z) in ours:
                strlen_rows.append((ours[(f, "ascii", z)] / b, f"{f} vs strlen ascii {z}"))
    add("length and validation at least 0.5 x strlen on ASCII", strlen_rows, 0.5)
    twice = []
    for f in LENGTHS:
        for c in ("greek", "cyrillic", "cjk"):
            for z in SIZES:
                peers = [b for (f2, i, c2, z2), b in results.items()
                         if f2 == f and c2 == c and z2 == z and i.startswith(UNICODE_PEERS)]
                if peers and (f, c, z) in ours:
                    twice.append((ours[(f, c, z)] / max(peers), f"{f} {c} {z}"))
    add("length and validation at least 2 x the best Unicode peer on Greek, "
        "Cyrillic, CJK", twice, 2.0)
    return table.text()


def vector_targets(results):
    """The targets of the vector kernels (one layer, AVX2 at run time), each
    with the rows it counts on, how many meet it and the lowest ratio."""
    ours = {(f, c, z): v for (f, i, c, z), v in results.items() if i == "utf8"}
    table = Target_table()
    add = table.add

    def against(pairs, classes, sizes):
        out = []
        for f, peer in pairs:
            for c in classes:
                for z in sizes:
                    b = results.get((f, peer, c, z))
                    if b and (f, c, z) in ours:
                        out.append((ours[(f, c, z)] / b, f"{f} vs {peer} {c} {z}"))
        return out

    def best_unicode(functions, classes, sizes):
        out = []
        for f in functions:
            for c in classes:
                for z in sizes:
                    peers = [(b, i) for (f2, i, c2, z2), b in results.items()
                             if f2 == f and c2 == c and z2 == z and i.startswith(UNICODE_PEERS)]
                    if peers and (f, c, z) in ours:
                        b, i = max(peers)
                        out.append((ours[(f, c, z)] / b, f"{f} vs {i} {c} {z}"))
        return out

    texts = ["book", "ascii", "greek", "cyrillic", "cjk"]
    big = ["4KiB", "1MiB"]
    add("length and validation at least 0.5 x simdutf's AVX2 kernel",
        against([("utf8len", "simdutf.count_utf8"), ("utf8nlen", "simdutf.count_utf8"),
                 ("utf8valid", "simdutf.validate_utf8"),
                 ("utf8nvalid", "simdutf.validate_utf8")], texts, big), 0.5)
    add("case-insensitive comparison at least 0.5 x glibc (ASCII 4 KiB and more, "
        "the book's words)",
        against([("utf8casecmp", "strcasecmp"), ("utf8ncasecmp", "strncasecmp")],
                ["ascii"], big)
        + against([("utf8casecmp@words", "strcasecmp")], ["book"], SIZES), 0.5)
    add("the book's words, one call each, at least 1.0 x the best Unicode peer",
        best_unicode(["utf8len@words", "utf8valid@words", "utf8casecmp@words"],
                     ["book"], SIZES), 1.0)
    add("spans with an ASCII set at least 0.8 x glibc (every size, short spans too)",
        against([("utf8spn", "strspn")], ["ascii"], SIZES)
        + against([("utf8cspn", "strcspn"), ("utf8pbrk", "strpbrk")], CLASSES, SIZES)
        + against([("utf8spn@short", "strspn"), ("utf8cspn@short", "strcspn"),
                   ("utf8pbrk@short", "strpbrk")], CLASSES, SIZES), 0.8)
    add("spans with a multi-byte set at least 1.0 x ICU's frozen set",
        against([("utf8spn", "icu.uset_spanUTF8")], ["book", "greek", "cyrillic", "cjk"], SIZES)
        + against([("utf8cspn@mixed", "icu.uset_spanUTF8"),
                   ("utf8pbrk@mixed", "icu.uset_spanUTF8")], CLASSES, SIZES), 1.0)
    return table.text()


def program_section(path):
    with open(path) as f:
        data = json.load(f)
    res = {r["command"]: r for r in data["results"]}
    lines = ["| command | median | mean ± σ | runs |", "|---|---:|---:|---:|"]
    for name, r in res.items():
        lines.append(f"| `{name}` | {r['median'] * 1e3:.2f} ms | "
                     f"{r['mean'] * 1e3:.2f} ± {r['stddev'] * 1e3:.2f} ms | "
                     f"{len(r['times'])} |")
    g = res.get("gapsearch")
    text = "\n".join(lines) + "\n\n"
    if g is not None:
        for other in ("wc -w", "grep -c -i -E"):
            if other in res:
                ratio = g["median"] / res[other]["median"]
                text += (f"- gapsearch / `{other}` (median times): "
                         f"**{ratio:.2f}**\n")
        if "wc -w" in res:
            ok = g["median"] / res["wc -w"]["median"] <= 1.2
            text += (f"- target gapsearch within 1.2 x of `wc -w`: "
                     f"{'met' if ok else 'not met'}\n")
    return text


def below_filter(results, limit):
    """A benchmark filter (a regular expression) for every implementation of
    the rows whose ratio is below limit."""
    import re
    names = []
    for function, cls, size, _, _, _, ratio, _ in rows(results):
        if ratio < limit:
            names.append(re.escape(function) + "/[^/]+/" + cls + "/" + size + "$")
    return "^(" + "|".join(names) + ")" if names else ""


def merge(path, again):
    """Replaces in the results at path every benchmark that the results at
    again hold (a second, longer run of the noisy rows)."""
    with open(path) as f:
        data = json.load(f)
    with open(again) as f:
        extra = json.load(f)["benchmarks"]
    redone = {b.get("run_name", b["name"]) for b in extra}
    data["benchmarks"] = [b for b in data["benchmarks"]
                          if b.get("run_name", b["name"]) not in redone] + extra
    with open(path, "w") as f:
        json.dump(data, f)
    return len(redone)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("results")
    p.add_argument("--below-filter", type=float,
                   help="print a benchmark filter for the rows below this ratio, and stop")
    p.add_argument("--merge", help="results of a second run that replace those in results, then stop")
    p.add_argument("--hyperfine")
    p.add_argument("--baseline", help="results.json of an earlier run, for a before column")
    p.add_argument("--baseline-label", default="an earlier run",
                   help="what the baseline run measured, for RESULTS.md")
    p.add_argument("--notes", help="a Markdown file added to RESULTS.md as it stands")
    p.add_argument("--machine")
    p.add_argument("--markdown")
    p.add_argument("--chart-data")
    p.add_argument("--chart-tics")
    a = p.parse_args()
    if a.merge:
        print(f"{merge(a.results, a.merge)} benchmarks measured again")
        return
    results, context = load(a.results)
    if a.below_filter is not None:
        print(below_filter(results, a.below_filter))
        return
    table_rows = rows(results)
    baseline_rows = rows(load(a.baseline)[0]) if a.baseline else None
    full = table(table_rows)
    print(full)
    below = [r for r in table_rows if r[6] < 1.0]
    print(f"\n{len(table_rows) - len(below)} of {len(table_rows)} rows at "
          f"least 1.0 x the best peer")
    print("\n" + vector_targets(results))

    if a.markdown:
        machine = open(a.machine).read().strip() if a.machine else ""
        md = ["# Benchmark results", "",
              "Made by `bench/run.sh` (see the README's benchmark section). "
              "Throughput is bytes of input per second, the median of the "
              "repetitions; ratio = ours / best peer, above 1 is faster. "
              "The chart `ratios.png` shows every ratio on a log scale.", "",
              "## Machine", "", "```", machine,
              f"benchmark library: {context.get('library_build_type', '?')} build, "
              f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
              f"load average at start {context.get('load_avg', '?')}",
              "```", "",
              "The machine is shared with other jobs (see the load "
              "averages), so single numbers are noisy: the suite runs "
              "pinned to one core, medians over repetitions are shown, the "
              "rows below 1.0 are measured again, and ratios near 1 should "
              "be read as equal.", ""]
        if a.hyperfine:
            md += ["## The program", "",
                   "gapsearch on the book beside `wc -w` on the book (just "
                   "reading and splitting it) and beside the same pattern as a "
                   "`grep -c -i -E` regular expression, in one hyperfine run.",
                   "", program_section(a.hyperfine)]
        if a.notes:
            md += [open(a.notes).read().strip(), ""]
        md += ["## Targets", "",
               "Each target of the work on speed over the rows it counts on "
               "(medians of this run); the notes above say why a missed one "
               "is missed.", "", targets(results), "",
               "## Targets of the vector kernels", "",
               "The targets of one vector layer with AVX2 chosen at run time, "
               "over the rows they count on (medians of this run); simdutf is "
               "its AVX2 kernel (`haswell`).", "", vector_targets(results), "",
               "## Close to glibc on ASCII", "", glibc_targets(table_rows), "",
               "## Summary per function", "",
               ("The last column is the median ratio in " + a.baseline_label + ".\n"
                if a.baseline else ""),
               summary(table_rows, baseline_rows), "",
               f"{len(table_rows) - len(below)} of {len(table_rows)} rows at "
               "least 1.0 x the best peer.", "",
               "## Every function and input", "", full, ""]
        with open(a.markdown, "w") as f:
            f.write("\n".join(md))

    if a.chart_data and a.chart_tics:
        functions = sorted({r[0] for r in table_rows})
        inputs = [f"{c} {s}" for c in CLASSES for s in SIZES]
        # A full grid, NaN where a function has no row for an input: gnuplot's
        # image needs every scan line whole (the 256 B rows are few).
        cells = {(functions.index(r[0]), inputs.index(f"{r[1]} {r[2]}")):
                 max(-7.0, min(7.0, math.log2(r[6]))) for r in table_rows}
        with open(a.chart_data, "w") as f:
            for x in range(len(functions)):
                for y in range(len(inputs)):
                    v = cells.get((x, y))
                    f.write(f"{x} {y} {'NaN' if v is None else f'{v:.3f}'}\n")
                f.write("\n")
        with open(a.chart_tics, "w") as f:
            f.write("set xtics (" + ", ".join(
                f'"{n}" {i}' for i, n in enumerate(functions)) + ") rotate by 60 right\n")
            f.write("set ytics (" + ", ".join(
                f'"{n}" {i}' for i, n in enumerate(inputs)) + ")\n")
            f.write(f"set xrange [-0.5:{len(functions) - 0.5}]\n")
            f.write(f"set yrange [-0.5:{len(inputs) - 0.5}]\n")


if __name__ == "__main__":
    main()
