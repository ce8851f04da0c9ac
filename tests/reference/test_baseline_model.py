#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch's peak above a baseline against the independent NumPy/SciPy
model (baseline_reference) on generated scans: every method, windows typed
and default, swapped, narrow and reaching past the scan, every smoothing; and
the reports, result lines and heights unchanged by --baseline.

The tangent and the polynomials are closed forms, held to 1e-9 relative; the
exponential's rate is searched numerically by both, held to 1e-4.

Needs KELMARIN_BATCH (the tool) in the environment; skips without NumPy and
SciPy.
"""

import functools
import math
import os
import random
import tempfile
import unittest

from baseline_runs import (QUANTITIES, SCIENTIFIC, analyte_options, baseline_flags, number,
                           require_scientific, run, table)
if SCIENTIFIC:
    import baseline_reference as B
    import synthetic_scans as S


def setUpModule():
    require_scientific()

SEED = 20261218
VI, VF = "0.3", "0.6"
SLOPE, ZERO = 2.5, 0.4

# name: (method, the four typed bounds, or None for the default windows around the --peak's
# VI and VF (O2's: --vi and --vf)).
ANALYTES = {
    "O2": ("linear", None),
    "DX": ("cubic", None),
    "T": ("tangent", ("0.30", "0.45", "0.75", "0.90")),
    "L": ("linear", ("0.30", "0.45", "0.75", "0.90")),
    "Q": ("quadratic", ("0.25", "0.42", "0.78", "0.95")),
    "C": ("cubic", ("0.20", "0.42", "0.78", "1.00")),
    "E": ("exponential", ("0.25", "0.42", "0.78", "1.10")),
    # The left window above the right one.
    "SW": ("linear", ("0.75", "0.90", "0.30", "0.45")),
    # Windows on the peak's flanks.
    "QN": ("quadratic", ("0.40", "0.50", "0.70", "0.80")),
    # A domain too narrow for the current to fall to half height: no width.
    "TW": ("tangent", ("0.55", "0.57", "0.63", "0.65")),
    # A window reaching past the short scan's end and past its smoothed points.
    "LE": ("linear", ("0.30", "0.45", "0.70", "0.80")),
}
DEFAULT_PEAK = {"DX": ("0.32", "0.62")}
SMOOTHINGS = {"raw": ("none", 9), "moving 9": ("moving", 9), "moving 4": ("moving", 4),
              "Savitzky-Golay 12:3": (("savitzky-golay", 12, 3), 9),
              "Savitzky-Golay 5:0": (("savitzky-golay", 5, 0), 9)}


def option_text(smoothing):
    return smoothing if isinstance(smoothing, str) else "savitzky-golay:%d:%d" % smoothing[1:]


def write_scans(directory):
    """Two scans per background, one without and one with noise, and a short
    scan: {name: path}."""
    rng = random.Random(SEED)
    names = []
    for background in ("flat", "linear", "quadratic", "hydrogen"):
        for noise in (0.0, 0.25):
            name = "%s%s.txt" % (background, "-noisy" if noise else "")
            S.write_peak_scan(os.path.join(directory, name), name[:-4].upper(),
                              S.BACKGROUNDS[background], rng.uniform(3.0, 40.0),
                              rng.uniform(0.55, 0.65), rng.uniform(0.020, 0.040), noise,
                              rng.randrange(1 << 30))
            names.append(name)
    S.write_peak_scan(os.path.join(directory, "short.txt"), "SHORT", S.BACKGROUNDS["linear"],
                      12.0, 0.6, 0.03, 0.1, 99, end_mv=750)
    names.append("short.txt")
    return names


def all_options(with_baselines=True):
    options = ["--vi", VI, "--vf", VF, "--slope", "L:%r:%r" % (SLOPE, ZERO)]
    for name, (method, windows) in ANALYTES.items():
        vi, vf = DEFAULT_PEAK.get(name, ("0.2", "0.6"))
        peak = analyte_options(name, method, windows, vi, vf)
        options += peak if with_baselines else peak[:2]
    return options


def windows_of(name):
    method, windows = ANALYTES[name]
    if windows is not None:
        return B.typed_window(*windows[:2]), B.typed_window(*windows[2:])
    vi, vf = (VI, VF) if name == "O2" else DEFAULT_PEAK[name]
    return B.default_windows(vi, vf)


@functools.lru_cache(maxsize=None)
def scan(path, half_width):
    return B.Scan(path, half_width)


def exponential_on_quadratic(name, file):
    return name == "E" and file.startswith("quadratic")


class AgainstModel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.files = write_scans(cls.temp.name)
        cls.tables = {}
        for label, (smoothing, half_width) in SMOOTHINGS.items():
            p = run(cls.temp.name, cls.files, all_options() +
                    ["--smoothing", str(half_width), "--peak-smoothing", option_text(smoothing)])
            assert p.returncode == 0, p.stderr
            cls.tables[label] = table(cls.temp.name)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def assertClose(self, got, want, method, column):
        if want is None or got is None:
            self.assertEqual(got, want, column)
            return
        if method == "exponential":
            tolerance = 1e-4 * abs(want) + 1e-6
        else:
            tolerance = 1e-9 * abs(want) + 1e-12
        self.assertLessEqual(abs(got - want), tolerance, "%s: %r, model %r" % (column, got, want))

    def compare(self, cases):
        for label, (smoothing, half_width) in SMOOTHINGS.items():
            for name, (method, _) in ANALYTES.items():
                left, right = windows_of(name)
                for file in self.files:
                    if not cases(name, file):
                        continue
                    with self.subTest(smoothing=label, analyte=name, file=file):
                        row = self.tables[label][(file, name)]
                        model = B.measure(scan(os.path.join(self.temp.name, file), half_width),
                                          method, left, right, smoothing)
                        self.assertEqual(baseline_flags(row), model["flags"])
                        for column in QUANTITIES:
                            self.assertClose(number(row[column]), model[column], method, column)
                        if model["peak_height_nA"] is not None:
                            self.assertEqual(row["baseline"], method)

    def test_quantities_and_flags(self):
        self.compare(lambda name, file: not exponential_on_quadratic(name, file))

    # On a quadratic background the best rate lies close to 0, where the exponential's shape
    # becomes the quadratic's.
    def test_exponential_on_quadratic_backgrounds(self):
        self.compare(exponential_on_quadratic)

    def test_cases_reach_every_outcome(self):
        # The generated cases are worth their time only if they hold each of these.
        seen = set()
        for rows in self.tables.values():
            for row in rows.values():
                if row["analyte"] in ANALYTES:
                    seen.update(baseline_flags(row))
                    seen.add("width" if row["peak_width_V"] else "no width")
        self.assertLessEqual({"edge-peak", "below-detection", "width", "no width"}, seen)

    def test_concentration_from_the_height_above_the_baseline(self):
        for label, rows in self.tables.items():
            for file in self.files:
                with self.subTest(smoothing=label, file=file):
                    row = rows[(file, "L")]
                    if row["peak_height_nA"] == "":
                        self.assertEqual(row["concentration_uM"], "")
                        continue
                    expected = (number(row["peak_height_nA"]) - ZERO) / SLOPE
                    self.assertTrue(math.isclose(number(row["concentration_uM"]), expected,
                                                 rel_tol=1e-12, abs_tol=1e-12))


class ReportsUnchanged(unittest.TestCase):
    """--baseline adds columns to KelmarinPeaks.csv and changes nothing else."""

    COLUMNS = ("max_potential_V", "max_current_nA", "max_found", "min_potential_V",
               "min_current_nA", "min_found", "height_nA", "status")

    def outputs(self, directory, options):
        p = run(directory, self.files, options)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(os.path.join(directory, "KelmarinSummary.txt"), "rb") as f:
            summary = f.read()
        with open(os.path.join(directory, "KelmarinPlot.txt"), "rb") as f:
            plot = f.read()
        peaks = table(directory) if os.path.exists(os.path.join(directory, "KelmarinPeaks.csv")) \
            else None
        # The summary's first line holds the time of the run.
        return p.stdout, summary[summary.find(b"\r\n"):], plot, peaks

    def test_reports_and_heights(self):
        with tempfile.TemporaryDirectory() as temp:
            self.files = write_scans(temp)
            for name, (plain, measured) in {
                    "every analyte": (all_options(False), all_options(True)),
                    "oxygen alone": ([], ["--baseline", "O2:tangent"]),
                    "oxygen, Savitzky-Golay": ([], ["--baseline", "O2:cubic:0.1:0.3:0.8:0.9",
                                                    "--peak-smoothing", "savitzky-golay:9:2"])}.items():
                with self.subTest(name):
                    before = self.outputs(temp, plain)
                    after = self.outputs(temp, measured)
                    self.assertEqual(before[:3], after[:3])
                    self.assertIsNotNone(after[3])
                    if before[3] is not None:
                        for key, row in before[3].items():
                            for column in self.COLUMNS:
                                self.assertEqual(row[column], after[3][key][column],
                                                 (key, column))


if __name__ == "__main__":
    unittest.main()
