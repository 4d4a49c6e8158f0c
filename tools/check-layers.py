#!/usr/bin/env python3
"""Checks that the includes between the source folders point down.

Each unit (a top-level folder, or one of the faces in faces/, each a library of
its own) names the units it builds on; it may include its own
headers and those of every unit it reaches through them, nothing else. An
include of any other unit is an error: "upwards" when that unit builds on the
includer, "sideways" when neither reaches the other. A folder that is no unit
is an error too.

Includes are read in all three forms: "folder/File.h", <folder/File.h>, and
paths relative to the including file ("../folder/File.h", "window/File.h").

Usage: check-layers.py [--root DIR]   (exit status 0: clean, 1: bad arrows)
"""

import argparse
import os
import re
import sys

# Each unit and the units directly below it that it builds on. machine/, os/
# and net/ stand side by side on base/; the window system stands on os/, and
# the domain (core/, image/, flash/) beside it: only update/ and what lies above
# it show windows. Only the program's start (app/), the tools and the test
# programs reach the notebook and the faces. The table follows the libraries'
# link lists in CMake.
USES = {
    "base": [],
    "machine": ["base"],
    "os": ["base"],
    "net": ["base"],
    "window": ["os"],
    "faces/console": ["window"],
    "faces/qt": ["window"],
    "faces/win32ui": ["window"],
    "res": ["window"],
    "core": ["os"],
    "image": ["core"],
    "flash": ["image"],
    "update": ["flash", "window"],
    "watch": ["update", "net"],
    "ui": ["watch"],
    "app": ["ui", "res", "faces/console", "faces/qt", "faces/win32ui", "machine"],
    "tools": ["app"],
    "tests": ["tools"],
    "fuzz": ["tests"],
    "bench": ["fuzz"],
}

# Sub-folders that are units of their own; other sub-folders belong to their
# top-level folder.
UNITS_WITH_SUBFOLDERS = {"faces": {"console", "qt", "win32ui"}}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SKIPPED_DIRS = {".git", ".ci", "build", "docs"}


def reach_table():
    """For each unit, every unit it may include (itself and all below it)."""
    reach = {}

    def visit(unit, path):
        if unit in reach:
            return reach[unit]
        if unit in path:
            raise ValueError("the unit table has a cycle through " + unit)
        below = {unit}
        for lower in USES[unit]:
            below |= visit(lower, path | {unit})
        reach[unit] = below
        return below

    for unit in USES:
        visit(unit, frozenset())
    return reach


def unit_of(path):
    """The unit of a path relative to the root ("faces/qt/X.h" -> "faces/qt")."""
    parts = path.split("/")
    if len(parts) < 2:
        return None
    top = parts[0]
    if len(parts) > 2 and parts[1] in UNITS_WITH_SUBFOLDERS.get(top, ()):
        return top + "/" + parts[1]
    return top


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(
            d for d in dirnames
            if not (rel_dir == "." and (d in SKIPPED_DIRS or d.startswith("build")))
        )
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                rel = os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")
                yield rel


def included_path(root, rel, quote, target):
    """The root-relative path an include names, or None when it lies outside the
    tree. A quoted include is looked for beside the including file first, as the
    compiler does; a path that starts with ./ or ../ can only mean that."""
    here = os.path.dirname(rel)
    beside = os.path.normpath(os.path.join(here, target)).replace(os.sep, "/")
    explicit = target.startswith("./") or target.startswith("../")
    if explicit or (quote == '"' and os.path.isfile(os.path.join(root, beside))):
        return None if beside.startswith("../") or beside == ".." else beside
    return os.path.normpath(target).replace(os.sep, "/")


def check(root):
    """Returns the list of error lines."""
    reach = reach_table()
    tops = {unit.split("/")[0] for unit in USES}
    errors = []
    unplaced = set()
    for rel in source_files(root):
        unit = unit_of(rel)
        if unit is None:
            continue
        if unit not in USES:
            if unit not in unplaced:
                unplaced.add(unit)
                errors.append(f"{rel}: folder {unit}/ is in no layer of tools/check-layers.py")
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = included_path(root, rel, match.group(1), match.group(2))
                if target is None or target.split("/")[0] not in tops:
                    continue  # a system or generated header
                target_unit = unit_of(target)
                if target_unit not in USES or target_unit in reach[unit]:
                    continue
                direction = "upwards" if unit in reach[target_unit] else "sideways"
                errors.append(f"{rel}:{number}: {unit} includes {target} ({direction})")
    return errors


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--root", default=default_root, help="source tree to check")
    args = parser.parse_args(argv)
    errors = check(args.root)
    for message in errors:
        print("error: " + message)
    if errors:
        print(f"check-layers: {len(errors)} include(s) against the layer order", file=sys.stderr)
        return 1
    print("check-layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
