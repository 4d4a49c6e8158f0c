#!/usr/bin/python3
"""Prints what a screen reader sees of a program's windows (AT-SPI).

  atspi-tree.py PID

One line for each accessible object of the application with that process id:
its depth as leading blanks, its role, a bar and its name. Needs the session
bus the program uses (DBUS_SESSION_BUS_ADDRESS) and python3-pyatspi.
"""
import sys

import pyatspi


def walk(node, depth, out):
    if node is None or depth > 40 or len(out) > 5000:
        return
    out.append("%s%s|%s" % (" " * depth, node.getRoleName(), node.name or ""))
    for i in range(node.childCount):
        try:
            walk(node.getChildAtIndex(i), depth + 1, out)
        except Exception:  # a window that went while it was walked
            pass


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    lines = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception as error:  # an application that went away
            print("skipped an application: %s" % error, file=sys.stderr)
            continue
        walk(app, 0, lines)
    print("\n".join(lines))
    if not lines:
        print("no application of process %d among %d" % (pid, desktop.childCount), file=sys.stderr)
    return 0 if lines else 1


if __name__ == "__main__":
    sys.exit(main())
