#!/usr/bin/env python3
"""Checks that includes follow the layering of the tree.

- suite/ includes neither vossmer nor florvane;
- florvane/ libraries include no vossmer, except the application (florvane/app),
  the voxel view (florvane/voxel) and the canvas painter (florvane/canvas), which
  sit on top of both;
- vossmer/ includes no florvane.

Usage: check-layering.py [ROOT]. Reads the C and C++ sources below ROOT (the
repository by default; git's tracked files when ROOT is a checkout) and prints
"file:line: message" for each include that breaks a rule; exits 1 if any does.
"""

import os
import re
import subprocess
import sys

SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc", ".glsl")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
# Folders of florvane/ that may use the framework.
FLORVANE_ON_TOP = ("florvane/app/", "florvane/voxel/", "florvane/canvas/")


def rule_for(path):
    """The forbidden include prefixes of a file, with the rule's name."""
    if path.startswith("suite/"):
        return ("vossmer", "florvane"), "suite/ must not include vossmer or florvane"
    if path.startswith("florvane/") and not path.startswith(FLORVANE_ON_TOP):
        return ("vossmer",), "the simulation libraries under florvane/ must not include vossmer"
    if path.startswith("vossmer/"):
        return ("florvane",), "vossmer/ must not include florvane"
    return (), ""


def source_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True)
        files = [f for f in out.stdout.decode().split("\0") if f]
    except (subprocess.CalledProcessError, FileNotFoundError):
        files = []
        for folder, _, names in os.walk(root):
            for name in names:
                files.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(f for f in files if f.endswith(SOURCE_ENDINGS) and "third_party/" not in f)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    broken = 0
    for path in source_files(root):
        forbidden, rule = rule_for(path)
        if not forbidden:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if match and match.group(1).startswith(forbidden):
                    print(f"{path}:{number}: {rule}: #include {match.group(1)}")
                    broken += 1
    if broken:
        print(f"layering: {broken} include(s) break the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
