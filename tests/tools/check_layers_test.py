#!/usr/bin/env python3
"""The layer check on small fixture trees: it passes a tree whose includes point
down and fails one with an upward, sideways or circular include, in each of the
three forms an include takes."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                      "check-layers.py")

# A tree whose includes all point down.
CLEAN = {
    "base/Files.h": "#pragma once\n#include <string>\n",
    "machine/Rom.cpp": '#include "machine/Rom.h"\n#include "base/Files.h"\n',
    "machine/Rom.h": "#pragma once\n",
    "platform/Device.cpp": '#include "base/Files.h"\n',
    "platform/window/Dialog.cpp": '#include "platform/Device.h"\n',
    "platform/qt/QtDesktop.cpp": '#include "platform/window/Dialog.h"\n',
    "platform/console/Console.cpp": '#include <platform/window/Dialog.h>\n',
    "flash/Route.cpp": '#include "Route.h"\n#include "../image/Scan.h"\n',
    "ui/Page.cpp": '#include "update/Run.h"\n#include <platform/window/Dialog.h>\n',
    "app/main.cpp": '#include "machine/Rom.h"\n#include "platform/qt/QtDesktop.h"\n',
    "tests/machine/RomTest.cpp": '#include "machine/Rom.h"\n#include "tests/support/X.h"\n',
}


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        result = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True,
                                text=True, timeout=60)
        return result.returncode, result.stdout + result.stderr


class CheckLayersTest(unittest.TestCase):
    def test_a_tree_whose_includes_point_down_passes(self):
        status, output = run_check(CLEAN)
        self.assertEqual(status, 0, output)
        self.assertNotIn("error:", output)

    def test_each_bad_arrow_fails_naming_file_line_and_target(self):
        cases = [
            # (what, added file, its text, expected message)
            ("sideways: the notebook includes the platform", "machine/Driver.cpp",
             '#include "machine/Rom.h"\n#include "platform/Device.h"\n',
             "machine/Driver.cpp:2: machine includes platform/Device.h (sideways)"),
            ("sideways: the platform includes the notebook", "platform/Device.cpp",
             '#include "base/Files.h"\n#include "machine/Rom.h"\n',
             "platform/Device.cpp:2: platform includes machine/Rom.h (sideways)"),
            ("sideways: the window system includes the notebook", "platform/window/Box.cpp",
             '#include "machine/Rom.h"\n',
             "platform/window/Box.cpp:1: platform/window includes machine/Rom.h (sideways)"),
            ("sideways: a page includes a renderer", "ui/Page.cpp",
             '#include "platform/qt/QtDesktop.h"\n',
             "ui/Page.cpp:1: ui includes platform/qt/QtDesktop.h (sideways)"),
            ("upward: the platform includes a concrete notebook class", "platform/Services.cpp",
             '#include "machine/Rom.h"\n#include "ui/Page.h"\n',
             "platform/Services.cpp:2: platform includes ui/Page.h (upwards)"),
            ("circular: base includes the notebook that includes base", "base/Clock.cpp",
             '#include "machine/Rom.h"\n',
             "base/Clock.cpp:1: base includes machine/Rom.h (upwards)"),
            ("sideways: one renderer includes the other", "platform/console/Console.cpp",
             '#include "platform/qt/QtDesktop.h"\n',
             "platform/console/Console.cpp:1: platform/console includes "
             "platform/qt/QtDesktop.h (sideways)"),
            ("upward inside platform: the window system includes a renderer",
             "platform/window/Box.cpp", '#include "platform/qt/QtDesktop.h"\n',
             "platform/window/Box.cpp:1: platform/window includes platform/qt/QtDesktop.h"),
            ("a folder in no layer", "extras/Thing.cpp", '#include "base/Files.h"\n',
             "folder extras/ is in no layer"),
        ]
        for what, rel, text, expected in cases:
            with self.subTest(what):
                files = dict(CLEAN)
                files[rel] = text
                status, output = run_check(files)
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)

    def test_an_upward_include_fails_in_each_form(self):
        cases = [
            # (form, added file, its text, expected message)
            ("quoted", "flash/RouteChoice.cpp", '#include "update/ProgramRun.h"\n',
             "flash/RouteChoice.cpp:1: flash includes update/ProgramRun.h (upwards)"),
            ("relative", "flash/RouteChoice.cpp", '#include "../update/ProgramRun.h"\n',
             "flash/RouteChoice.cpp:1: flash includes update/ProgramRun.h (upwards)"),
            ("relative, a sub-folder beside the file", "platform/Device.cpp",
             '#include "window/Dialog.h"\n',
             "platform/Device.cpp:1: platform includes platform/window/Dialog.h (upwards)"),
            ("angle brackets", "platform/Device.cpp", "#include <platform/window/Dialog.h>\n",
             "platform/Device.cpp:1: platform includes platform/window/Dialog.h (upwards)"),
            ("angle brackets, spaced", "core/State.h", "  #  include <ui/Page.h>\n",
             "core/State.h:1: core includes ui/Page.h (upwards)"),
        ]
        for form, rel, text, expected in cases:
            with self.subTest(form):
                files = dict(CLEAN)
                files["platform/window/Dialog.h"] = "#pragma once\n"
                files[rel] = text
                status, output = run_check(files)
                self.assertEqual(status, 1, output)
                self.assertIn("error: " + expected, output)

    def test_system_headers_and_headers_beside_the_file_pass(self):
        files = dict(CLEAN)
        files["flash/Route.h"] = "#pragma once\n#include <string>\n#include <sys/stat.h>\n"
        files["flash/Send.cpp"] = '#include "Route.h"\n#include "./Route.h"\n#include <vector>\n'
        status, output = run_check(files)
        self.assertEqual(status, 0, output)

    def test_core_reading_image_fails(self):
        files = dict(CLEAN)
        files["core/State.h"] = '#include "image/Info.h"\n'
        status, output = run_check(files)
        self.assertEqual(status, 1, output)
        self.assertIn("error: core/State.h:1: core includes image/Info.h (upwards)", output)


if __name__ == "__main__":
    unittest.main()
