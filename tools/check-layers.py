#!/usr/bin/env python3
"""Checks that #include "folder/..." arrows between the source folders point down.

The layers, bottom first, are those of the architecture: a file may include
headers of its own folder and of folders on lower layers only. An include of
a folder on the same layer (sideways) or a higher one (upwards) is an error,
and so is a folder that is in no layer. Inside platform/, the window system
lies above the platform's own files and below its two renderers, which may not
include each other.

Usage: check-layers.py [--root DIR]   (exit status 0: clean, 1: bad arrows)
"""

import argparse
import os
import re
import sys

# Bottom first. Folders on one line share a layer and may not include each other.
LAYERS = [
    ["base"],
    ["machine"],
    ["platform"],
    ["platform/window"],
    ["platform/console", "platform/qt"],
    ["res"],
    ["core"],
    ["image"],
    ["flash"],
    ["update"],
    ["watch"],
    ["ui"],
    ["app"],
    ["tools"],
    ["tests"],
    ["fuzz"],
    ["bench"],
]

# Sub-folders that count as units of their own; other sub-folders belong to
# their top-level folder.
UNITS_WITH_SUBFOLDERS = {"platform": {"window", "console", "qt"}}

# Arrows that are known and being removed by work under way: reported, but
# they do not fail the check. Delete an entry once its arrow is gone.
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SKIPPED_DIRS = {".git", ".ci", "build", "docs"}


def rank_table():
    ranks = {}
    for rank, layer in enumerate(LAYERS):
        for unit in layer:
            ranks[unit] = rank
    return ranks


def unit_of(path):
    """The unit of a path relative to the root ("platform/qt/X.h" -> "platform/qt")."""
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


def check(root):
    """Returns the list of error lines."""
    ranks = rank_table()
    tops = {unit.split("/")[0] for unit in ranks}
    errors = []
    unplaced = set()
    for rel in source_files(root):
        unit = unit_of(rel)
        if unit is None:
            continue
        if unit not in ranks:
            if unit not in unplaced:
                unplaced.add(unit)
                errors.append(f"{rel}: folder {unit}/ is in no layer of tools/check-layers.py")
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if "/" not in target or target.split("/")[0] not in tops:
                    continue  # a system or generated header, or one beside the file
                target_unit = unit_of(target)
                if target_unit == unit or target_unit not in ranks:
                    continue
                if ranks[target_unit] < ranks[unit]:
                    continue
                direction = "sideways" if ranks[target_unit] == ranks[unit] else "upwards"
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
