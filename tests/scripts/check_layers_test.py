#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""scripts/check-layers on small source trees, one include planted in each.

Every include a layer must not have fails the check and is named with its file
and line; every include a layer may have passes; and the project's own tree
passes.  Needs KELMARIN_SOURCE (the source tree) in the environment.
"""

import os
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("KELMARIN_SOURCE", "")
CHECK = os.path.join(SOURCE, "scripts", "check-layers")

# (case, folder, include line)
FORBIDDEN = [
    ("engine includes Qt", "engine", "#include <QString>"),
    ("engine includes the plots library", "engine", "#include <qcustomplot.h>"),
    ("engine includes framework", "engine", '#include "framework/form.h"'),
    ("engine includes plots", "engine", '#include "plots/plot_pictures.h"'),
    ("engine includes screens", "engine", '#include "screens/forms.h"'),
    ("engine includes tools", "engine", '#include "tools/kelmarin-batch/batch_tool.h"'),
    ("framework includes engine", "framework", '#include "engine/batch_run.h"'),
    ("framework includes plots", "framework", '#include "plots/scan_plot.h"'),
    ("framework includes screens", "framework", '#include "screens/forms.h"'),
    ("framework includes tools", "framework", '#include "tools/kelmarin-batch/batch_tool.h"'),
    ("plots includes framework", "plots", '#include "framework/form.h"'),
    ("plots includes screens", "plots", '#include "screens/forms.h"'),
    ("plots includes tools", "plots", '#include "tools/kelmarin-batch/batch_tool.h"'),
    ("tools includes Qt", "tools", "#include <QtCore>"),
    ("tools includes framework", "tools", '#include "framework/error_box.h"'),
    ("tools includes screens", "tools", '#include "screens/program.h"'),
    ("indented include in engine", "engine", '  #  include "screens/forms.h"'),
]

ALLOWED = [
    ("engine includes engine", "engine", '#include "engine/batch_run.h"'),
    ("engine includes the standard library", "engine", "#include <queue>"),
    ("framework includes Qt", "framework", "#include <QWidget>"),
    ("plots includes engine and Qt", "plots", '#include "engine/scan_analysis.h"\n#include <QPen>'),
    ("tools includes engine and plots", "tools",
     '#include "engine/batch_run.h"\n#include "plots/plot_pictures.h"'),
    ("screens includes every layer", "screens",
     '#include "engine/batch_run.h"\n#include "framework/form.h"\n'
     '#include "plots/scan_plot.h"\n#include <QWidget>'),
    ("a comment names a forbidden header", "engine", '// not #include "screens/forms.h"'),
]


def check(tree):
    return subprocess.run([CHECK, tree], capture_output=True, text=True, check=False)


def plant(tree, folder, text, name="planted.cpp"):
    os.makedirs(os.path.join(tree, folder), exist_ok=True)
    with open(os.path.join(tree, folder, name), "w", encoding="utf-8") as file:
        file.write("// SPDX-License-Identifier: GPL-3.0-or-later\n" + text + "\n")


class CheckLayersTest(unittest.TestCase):
    def test_each_forbidden_include_fails(self):
        for case, folder, line in FORBIDDEN:
            with self.subTest(case), tempfile.TemporaryDirectory() as tree:
                plant(tree, folder, line, "planted.h")
                result = check(tree)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f"{folder}/planted.h:2:", result.stderr)

    def test_each_allowed_include_passes(self):
        for case, folder, text in ALLOWED:
            with self.subTest(case), tempfile.TemporaryDirectory() as tree:
                plant(tree, folder, text)
                result = check(tree)
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_every_break_is_named(self):
        with tempfile.TemporaryDirectory() as tree:
            plant(tree, "engine", "#include <QString>", "a.cpp")
            plant(tree, "plots", '#include "screens/forms.h"', "b.cpp")
            result = check(tree)
            self.assertEqual(result.returncode, 1)
            self.assertIn("engine/a.cpp:2:", result.stderr)
            self.assertIn("plots/b.cpp:2:", result.stderr)

    def test_the_project_keeps_its_layers(self):
        result = check(SOURCE)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
