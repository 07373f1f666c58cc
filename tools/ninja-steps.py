#!/usr/bin/env python3
"""Prints the slowest steps of a build from ninja's log, and their sum.

Usage: ninja-steps.py [--top N] [--by-folder] [LOG]. LOG is a `.ninja_log`
(build/.ninja_log by default). A step built more than once counts with its
last run; the sum is over every step in the log, so it is the build's CPU time
only when the log comes from one full build (a cold one, without a compiler
cache, for a measurement). `--by-folder` adds the sums per library folder and
per kind of source (tests, benchmarks, the rest).
"""

import argparse
import collections
import re
import sys

OBJECT = re.compile(r"^(?P<dir>.*?)/CMakeFiles/(?P<target>[^/]+)\.dir/(?P<source>.*)\.o$")


def read_steps(path):
    """{output: milliseconds} of the last run of each step in the log."""
    steps = {}
    with open(path, encoding="utf-8") as log:
        header = log.readline()
        if not header.startswith("# ninja log v"):
            raise ValueError(f"{path}: not a ninja log")
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            start, end, output = int(fields[0]), int(fields[1]), fields[3]
            steps[output] = end - start
    return steps


def kind_of(output):
    """The library folder and the kind of a compile step's output (tests, bench, source)."""
    match = OBJECT.match(output)
    if not match:
        return None, "other"
    source = match.group("source")
    if source.startswith("Unity/"):
        # A group of a test or benchmark binary's sources: its kind is the binary's.
        source = "bench/" if match.group("target").endswith("bench") else "tests/"
    if source.startswith("tests/") or "/tests/" in source or source.startswith("testing/"):
        kind = "tests"
    elif source.startswith("bench/") or "bench_" in source:
        kind = "bench"
    else:
        kind = "source"
    return match.group("dir"), kind


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("log", nargs="?", default="build/.ninja_log")
    parser.add_argument("--top", type=int, default=20)
    parser.add_argument("--by-folder", action="store_true")
    args = parser.parse_args()
    try:
        steps = read_steps(args.log)
    except (OSError, ValueError) as error:
        print(f"ninja-steps: {error}", file=sys.stderr)
        return 1
    total = sum(steps.values())
    print(f"{len(steps)} steps, {total / 1000:.0f} s summed ({total / 60000:.1f} CPU-minutes)")
    print(f"the {min(args.top, len(steps))} slowest:")
    for output, ms in sorted(steps.items(), key=lambda item: -item[1])[: args.top]:
        print(f"  {ms / 1000:7.1f} s  {output}")
    if args.by_folder:
        folders = collections.Counter()
        kinds = collections.Counter()
        for output, ms in steps.items():
            folder, kind = kind_of(output)
            folders[folder or "(links and generated files)"] += ms
            kinds[kind] += ms
        print("by kind:")
        for kind, ms in kinds.most_common():
            print(f"  {ms / 60000:7.1f} min  {kind}")
        print("by folder:")
        for folder, ms in folders.most_common():
            print(f"  {ms / 60000:7.1f} min  {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
