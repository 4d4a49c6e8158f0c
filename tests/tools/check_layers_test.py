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
    "os/Device.cpp": '#include "base/Files.h"\n',
    "window/Dialog.cpp": '#include "os/Device.h"\n',
    "faces/qt/QtDesktop.cpp": '#include "window/Dialog.h"\n',
    "faces/console/Console.cpp": '#include <window/Dialog.h>\n',
    "flash/Route.cpp": '#include "Route.h"\n#include "../image/Scan.h"\n',
    "ui/Page.cpp": '#include "update/Run.h"\n#include <window/Dialog.h>\n',
    "app/main.cpp": '#include "machine/Rom.h"\n#include "faces/qt/QtDesktop.h"\n',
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
            ("sideways: the notebook includes the OS services", "machine/Driver.cpp",
             '#include "machine/Rom.h"\n#include "os/Device.h"\n',
             "machine/Driver.cpp:2: machine includes os/Device.h (sideways)"),
            ("sideways: the OS services include the notebook", "os/Device.cpp",
             '#include "base/Files.h"\n#include "machine/Rom.h"\n',
             "os/Device.cpp:2: os includes machine/Rom.h (sideways)"),
            ("sideways: the window system includes the notebook", "window/Box.cpp",
             '#include "machine/Rom.h"\n',
             "window/Box.cpp:1: window includes machine/Rom.h (sideways)"),
            ("sideways: a page includes a renderer", "ui/Page.cpp",
             '#include "faces/qt/QtDesktop.h"\n',
             "ui/Page.cpp:1: ui includes faces/qt/QtDesktop.h (sideways)"),
            ("upward: the OS services include a page", "os/Services.cpp",
             '#include "machine/Rom.h"\n#include "ui/Page.h"\n',
             "os/Services.cpp:2: os includes ui/Page.h (upwards)"),
            ("circular: base includes the notebook that includes base", "base/Clock.cpp",
             '#include "machine/Rom.h"\n',
             "base/Clock.cpp:1: base includes machine/Rom.h (upwards)"),
            ("sideways: one renderer includes the other", "faces/console/Console.cpp",
             '#include "faces/qt/QtDesktop.h"\n',
             "faces/console/Console.cpp:1: faces/console includes "
             "faces/qt/QtDesktop.h (sideways)"),
            ("upward: the window system includes a face",
             "window/Box.cpp", '#include "faces/qt/QtDesktop.h"\n',
             "window/Box.cpp:1: window includes faces/qt/QtDesktop.h (upwards)"),
            ("sideways: the domain includes the window system", "image/Load.cpp",
             '#include "window/MessageBox.h"\n',
             "image/Load.cpp:1: image includes window/MessageBox.h (sideways)"),
            ("sideways: core includes the Internet client", "core/State.cpp",
             '#include "net/Internet.h"\n', "core/State.cpp:1: core includes net/Internet.h (sideways)"),
            ("a file directly in faces/", "faces/Glue.cpp", '#include "window/Dialog.h"\n',
             "folder faces/ is in no layer"),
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
            ("relative, a neighbouring folder", "os/Device.cpp",
             '#include "../window/Dialog.h"\n',
             "os/Device.cpp:1: os includes window/Dialog.h (upwards)"),
            ("angle brackets", "os/Device.cpp", "#include <window/Dialog.h>\n",
             "os/Device.cpp:1: os includes window/Dialog.h (upwards)"),
            ("angle brackets, spaced", "core/State.h", "  #  include <ui/Page.h>\n",
             "core/State.h:1: core includes ui/Page.h (upwards)"),
        ]
        for form, rel, text, expected in cases:
            with self.subTest(form):
                files = dict(CLEAN)
                files["window/Dialog.h"] = "#pragma once\n"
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
