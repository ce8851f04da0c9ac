#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch's peak above a baseline on scans with a known Gaussian peak:
its height, area, width and potential against the Gaussian's, its flags on
peaks and windows built to raise them, and the engine's Savitzky-Golay filter
against SciPy's.

Needs KELMARIN_BATCH (the tool) and KELMARIN_SAVGOL_PRINT (tests'
savgol_print) in the environment; skips without NumPy and SciPy.
"""

import functools
import math
import os
from fractions import Fraction
import subprocess
import tempfile
import unittest

from baseline_runs import (SCIENTIFIC, analyte_options, baseline_flags, number,
                           require_scientific, run, table)
if SCIENTIFIC:
    import baseline_reference as B
    import numpy as np
    import synthetic_scans as S
    from scipy.signal import savgol_filter


def setUpModule():
    require_scientific()

SIGMA = 0.030
SIGMA_POINTS = 30            # the scans step 1 mV
CENTRE = 0.6
# Background windows 150 mV and more from the peak, where the Gaussian is below 1e-5 of its top.
WINDOWS = ("0.30", "0.45", "0.75", "0.90")
FWHM = 2.0 * math.sqrt(2.0 * math.log(2.0)) * SIGMA


def smoothing_option(smoothing):
    if isinstance(smoothing, str):
        return smoothing
    return "savitzky-golay:%d:%d" % smoothing[1:]


class MatchingBaseline(unittest.TestCase):
    """No noise, a baseline that can follow the background exactly: the height
    is the Gaussian's (less the smoothing's known loss at the top), the area
    its integral, which every smoothing here keeps."""

    HEIGHT = 20.0
    BACKGROUNDS = ("flat", "linear", "quadratic")
    # name: (background, method, smoothing)
    CASES = {
        "tangent on flat, raw": ("flat", "tangent", "none"),
        "linear on flat, raw": ("flat", "linear", "none"),
        "linear on linear, raw": ("linear", "linear", "none"),
        "tangent on linear, raw": ("linear", "tangent", "none"),
        "quadratic on quadratic, raw": ("quadratic", "quadratic", "none"),
        "cubic on quadratic, raw": ("quadratic", "cubic", "none"),
        "tangent on flat, Savitzky-Golay 12:3": ("flat", "tangent", ("savitzky-golay", 12, 3)),
        "linear on linear, Savitzky-Golay 25:2": ("linear", "linear", ("savitzky-golay", 25, 2)),
        "quadratic on quadratic, Savitzky-Golay 40:2":
            ("quadratic", "quadratic", ("savitzky-golay", 40, 2)),
        "cubic on quadratic, Savitzky-Golay 20:4":
            ("quadratic", "cubic", ("savitzky-golay", 20, 4)),
        "linear on linear, moving average": ("linear", "linear", "moving"),
        "quadratic on quadratic, moving average": ("quadratic", "quadratic", "moving"),
    }

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        files = []
        for name in cls.BACKGROUNDS:
            files.append(name + ".txt")
            S.write_peak_scan(os.path.join(cls.temp.name, files[-1]), name.upper(),
                              S.BACKGROUNDS[name], cls.HEIGHT, CENTRE, SIGMA)
        methods = sorted({method for _, method, _ in cls.CASES.values()})
        options = []
        for method in methods:
            options += analyte_options(method.upper(), method, WINDOWS)
        cls.tables = {}
        for smoothing in {case[2] for case in cls.CASES.values()}:
            p = run(cls.temp.name, files, options + ["--peak-smoothing", smoothing_option(smoothing)])
            assert p.returncode == 0, p.stderr
            cls.tables[smoothing] = table(cls.temp.name)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_height_area_width_and_potential(self):
        for name, (background, method, smoothing) in self.CASES.items():
            with self.subTest(name):
                row = self.tables[smoothing][(background + ".txt", method.upper())]
                loss = B.smoothing_loss(SIGMA_POINTS, smoothing)
                self.assertEqual(baseline_flags(row), [])
                self.assertEqual(row["baseline"], method)
                self.assertAlmostEqual(number(row["peak_potential_V"]), CENTRE, delta=1e-9)
                height = number(row["peak_height_nA"])
                self.assertLess(abs(height - self.HEIGHT * loss), 0.005 * self.HEIGHT * loss,
                                "height %r, loss %r" % (height, loss))
                area = B.gaussian_area(self.HEIGHT, SIGMA)
                self.assertLess(abs(number(row["peak_area_nA_V"]) - area), 0.005 * area)
                if smoothing == "none":
                    self.assertLess(abs(number(row["peak_width_V"]) - FWHM), 0.005 * FWHM)


class HydrogenWave(unittest.TestCase):
    """A peak on a double-exponential rise, measured with the exponential
    baseline, which has one exponential: close, not exact."""

    CENTRE = 0.95
    WINDOWS = ("0.70", "0.83", "1.07", "1.15")
    NOISE = 0.2
    HEIGHTS = (5.0, 10.0, 20.0, 40.0)

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.files = []
        for height in cls.HEIGHTS + (0.0,):
            for noise, seed in ((0.0, None), (cls.NOISE, int(height) + 11)):
                name = "h%02d%s.txt" % (height, "n" if noise else "")
                S.write_peak_scan(os.path.join(cls.temp.name, name), name[:-4].upper(),
                                  S.BACKGROUNDS["hydrogen"], height, cls.CENTRE, SIGMA, noise,
                                  seed)
                cls.files.append(name)
        p = run(cls.temp.name, cls.files, analyte_options("H", "exponential", cls.WINDOWS))
        assert p.returncode == 0, p.stderr
        cls.rows = table(cls.temp.name)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_height_and_area(self):
        loss = B.smoothing_loss(SIGMA_POINTS, "moving")
        for height in self.HEIGHTS:
            for suffix in ("", "n"):
                with self.subTest(height=height, noise=bool(suffix)):
                    row = self.rows[("h%02d%s.txt" % (height, suffix), "H")]
                    expected = height * loss
                    measured = number(row["peak_height_nA"])
                    self.assertLess(abs(measured - expected), max(0.06 * expected, 0.6))
                    area = B.gaussian_area(height, SIGMA)
                    self.assertLess(abs(number(row["peak_area_nA_V"]) - area), 0.08 * area)
                    self.assertNotIn("baseline-fit", baseline_flags(row))

    def test_no_peak_in_noise_is_below_detection(self):
        row = self.rows[("h00n.txt", "H")]
        self.assertIn("below-detection", baseline_flags(row))
        self.assertLess(number(row["signal_to_noise"]), 3.0)

    def test_noise_is_the_added_noise(self):
        # The moving average smooths the curve the baseline goes through, not the noise measured.
        for height in self.HEIGHTS:
            row = self.rows[("h%02dn.txt" % height, "H")]
            self.assertAlmostEqual(number(row["noise_nA"]), self.NOISE, delta=0.15 * self.NOISE)


class ExponentialBackground(unittest.TestCase):
    """A background the exponential baseline holds exactly, a + b E + c exp(k x)
    on the windows' unit scale x: the height is the Gaussian's."""

    WINDOWS = ("0.25", "0.42", "0.78", "1.10")
    ORIGIN, SPAN = 0.25, 0.85          # the windows' first and last points
    HEIGHT = 10.0

    def height(self, rate):
        with tempfile.TemporaryDirectory() as temp:
            S.write_peak_scan(os.path.join(temp, "scan.txt"), "EXP",
                              lambda e: 2.0 + 3.0 * e + 40.0 * np.exp(rate * (e - self.ORIGIN) /
                                                                     self.SPAN),
                              self.HEIGHT, CENTRE, SIGMA)
            p = run(temp, ["scan.txt"], analyte_options("X", "exponential", self.WINDOWS) +
                    ["--peak-smoothing", "none"])
            self.assertEqual(p.returncode, 0, p.stderr)
            return number(table(temp)[("scan.txt", "X")]["peak_height_nA"])

    def test_rates(self):
        for rate in (-2.5, 0.3, 2.5, 12.0):
            with self.subTest(rate=rate):
                self.assertLess(abs(self.height(rate) - self.HEIGHT), 1e-3)

    # A best rate just below 0, where the shape's normalisation vanishes: the search must pass
    # through rate 0 (the quadratic) rather than stop at it.
    def test_small_negative_rate(self):
        self.assertLess(abs(self.height(-0.3) - self.HEIGHT), 1e-3)


class NoisyRepeats(unittest.TestCase):
    """Many seeded repeats of a noisy peak on a linear background measured with
    the linear baseline: the mean height has no bias worth a tenth of the noise."""

    REPEATS = 60
    NOISE = 0.5
    HEIGHT = 20.0
    SMOOTHING = ("savitzky-golay", 30, 2)

    def test_mean_height_unbiased(self):
        with tempfile.TemporaryDirectory() as temp:
            files = []
            for k in range(self.REPEATS):
                files.append("r%02d.txt" % k)
                S.write_peak_scan(os.path.join(temp, files[-1]), "R%02d" % k,
                                  S.BACKGROUNDS["linear"], self.HEIGHT, CENTRE, SIGMA,
                                  self.NOISE, 1000 + k)
            p = run(temp, files, analyte_options("L", "linear", WINDOWS) +
                    ["--peak-smoothing", smoothing_option(self.SMOOTHING)])
            self.assertEqual(p.returncode, 0, p.stderr)
            rows = table(temp)
        heights = [number(rows[(name, "L")]["peak_height_nA"]) for name in files]
        loss = B.smoothing_loss(SIGMA_POINTS, self.SMOOTHING)
        bias = float(np.mean(heights)) - self.HEIGHT * loss
        self.assertLess(abs(bias), self.NOISE / 10, "bias %r nA" % bias)


class Flags(unittest.TestCase):
    """edge-peak, baseline-fit and below-detection on scans built to raise them,
    and not on a plain peak."""

    # name: (scan, method, windows, smoothing, expected flags, measured)
    CASES = {
        "centred peak": ("centre", "linear", WINDOWS, "none", [], True),
        "top on the region's last point": ("late", "tangent", WINDOWS, "none", ["edge-peak"], True),
        "top on the region's first point":
            ("early", "tangent", WINDOWS, "none", ["edge-peak"], True),
        "windows beyond the scan":
            ("centre", "linear", ("1.30", "1.40", "1.50", "1.60"), "none", ["baseline-fit"], False),
        "one window beyond the scan":
            ("centre", "tangent", ("0.30", "0.45", "1.30", "1.40"), "none", ["baseline-fit"], False),
        "one point in a window, a line needs one":
            ("centre", "linear", ("0.3995", "0.4005", "0.75", "0.90"), "none", [], True),
        "one point in a window, a quadratic needs two":
            ("centre", "quadratic", ("0.3995", "0.4005", "0.75", "0.90"), "none",
             ["baseline-fit"], False),
        "one point in a window, the exponential needs two":
            ("centre", "exponential", ("0.30", "0.45", "0.7995", "0.8005"), "none",
             ["baseline-fit"], False),
        "no point between the windows":
            ("centre", "linear", ("0.30", "0.4505", "0.4508", "0.60"), "none",
             ["baseline-fit"], False),
        "fewer points than the Savitzky-Golay window":
            ("centre", "linear", WINDOWS, "savitzky-golay:600:2", ["baseline-fit"], False),
        "no peak in the noise": ("noise", "linear", WINDOWS, "moving", ["below-detection"], True),
    }
    # name: (centre, sigma, noise). The edge peaks are narrow and centred half a millivolt inside
    # a window, beside the region's end: the region's highest point is its end point, and the
    # half of the peak in the window, which the noise reads, leaves it well above three times that.
    SCANS = {"centre": (CENTRE, 0.010, 0.0), "late": (0.7495, 0.005, 0.0),
             "early": (0.4495, 0.005, 0.0), "noise": (CENTRE, 0.010, 0.3)}
    MEASURED = ("peak_potential_V", "peak_height_nA", "peak_area_nA_V", "noise_nA")

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        for name, (centre, sigma, noise) in cls.SCANS.items():
            S.write_peak_scan(os.path.join(cls.temp.name, name + ".txt"), name.upper(),
                              S.BACKGROUNDS["flat"], 0.0 if noise else 20.0, centre, sigma,
                              noise, 7)
        cls.rows = {}
        for case, (scan, method, windows, smoothing, _, _) in cls.CASES.items():
            p = run(cls.temp.name, [scan + ".txt"], analyte_options("A", method, windows) +
                    ["--peak-smoothing", smoothing])
            assert p.returncode == 0, p.stderr
            cls.rows[case] = table(cls.temp.name)[(scan + ".txt", "A")]

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_flags(self):
        for case, (scan, _, windows, _, flags, measured) in self.CASES.items():
            with self.subTest(case):
                row = self.rows[case]
                self.assertEqual(baseline_flags(row), flags)
                cells = [row[column] for column in self.MEASURED]
                if measured:
                    self.assertNotIn("", cells)
                else:
                    self.assertEqual(cells, [""] * len(cells))
                if "edge-peak" in flags:
                    edge = float(windows[1] if scan == "early" else windows[2])
                    self.assertAlmostEqual(number(row["peak_potential_V"]), edge, delta=0.0015)

    def test_measured_rows_name_the_method(self):
        for case, (_, method, _, _, _, measured) in self.CASES.items():
            if measured:
                with self.subTest(case):
                    self.assertEqual(self.rows[case]["baseline"], method)

    # The method is the analyte's setting: a row whose baseline could not be fitted names it
    # too, beside its baseline-fit flag and empty values.
    def test_unfitted_rows_name_the_method_too(self):
        for case, (_, method, _, _, _, measured) in self.CASES.items():
            if not measured:
                self.assertEqual(self.rows[case]["baseline"], method, case)


@functools.lru_cache(maxsize=None)
def exact_gram_inverse(width, order):
    """The inverse of the normal equations' matrix of a polynomial of `order`
    through positions 0 .. width - 1, in rationals (Gauss-Jordan)."""
    size = order + 1
    rows = [[Fraction(sum(x ** (i + j) for x in range(width))) for j in range(size)] +
            [Fraction(int(i == k)) for k in range(size)] for i in range(size)]
    for c in range(size):
        pivot = next(r for r in range(c, size) if rows[r][c] != 0)
        rows[c], rows[pivot] = rows[pivot], rows[c]
        rows[c] = [a / rows[c][c] for a in rows[c]]
        for r in range(size):
            if r != c and rows[r][c] != 0:
                f = rows[r][c]
                rows[r] = [a - f * b for a, b in zip(rows[r], rows[c])]
    return tuple(tuple(row[size:]) for row in rows)


def exact_savitzky_golay(values, half, order, slot):
    """The smoothed value at `slot` in exact rational arithmetic: the
    least-squares polynomial of `order` through the window of 2 half + 1 points
    around it (the first or last whole window near an end), at its position."""
    width, n = 2 * half + 1, len(values)
    first = min(max(slot - half, 0), n - width)
    at = slot - first
    inverse = exact_gram_inverse(width, order)
    size = order + 1
    z = [sum(inverse[i][j] * at ** j for j in range(size)) for i in range(size)]
    # Fitted value at `at` = sum over the window of (sum_i z_i x^i) * value.
    moments = [Fraction(0)] * size
    for x in range(width):
        v = Fraction(float(values[first + x]))
        power = 1
        for i in range(size):
            moments[i] += power * v
            power *= x
    return float(sum(z[i] * moments[i] for i in range(size)))


class SavitzkyGolayAgainstSciPy(unittest.TestCase):
    """The engine's filter, through tests' savgol_print, against
    scipy.signal.savgol_filter in its default mode, edges included."""

    PROGRAM = os.environ.get("KELMARIN_SAVGOL_PRINT", "")
    # SciPy forms its interior weights from unscaled powers of the position: from about 51 points
    # and order 6 they are off by 1e-8 and more of the value, so those cases are held to the
    # exact weights alone.
    SCIPY_INEXACT = {"order six", "wide window"}
    # name: (points, half-width, order)
    CASES = {
        "identity": (7, 0, 0),
        "three-point mean": (20, 1, 0),
        "straight lines": (50, 2, 1),
        "quadratic": (200, 5, 2),
        "cubic": (200, 12, 3),
        "order six": (300, 25, 6),
        "order past half the window": (60, 4, 7),
        "order one short of the window": (40, 4, 8),
        "as many points as the window": (25, 12, 3),
        "one point more than the window": (26, 12, 4),
        "wide window": (1500, 300, 5),
    }

    def smoothed(self, values, half, order):
        if not self.PROGRAM:
            self.skipTest("KELMARIN_SAVGOL_PRINT names no savgol_print")
        text = "%d %d\n" % (half, order) + "\n".join(repr(float(v)) for v in values) + "\n"
        p = subprocess.run([self.PROGRAM], input=text.encode(), capture_output=True, timeout=600)
        return p.returncode, p.stdout.decode().split()

    def test_against_scipy(self):
        rng = np.random.default_rng(20261218)
        for name, (points, half, order) in self.CASES.items():
            for offset in (0.0, 250.0):
                with self.subTest(name, offset=offset):
                    values = offset + rng.normal(0.0, 3.0, points) + \
                        np.sin(np.arange(points) / 17.0) * 10.0
                    status, words = self.smoothed(values, half, order)
                    self.assertEqual(status, 0, words)
                    got = np.array([float(w) for w in words])
                    self.assertEqual(len(got), points)
                    scale = np.max(np.abs(values))
                    if name not in self.SCIPY_INEXACT:
                        want = savgol_filter(values, 2 * half + 1, order)
                        worst = np.max(np.abs(got - want)) / scale
                        self.assertLess(worst, 1e-9, "worst at %d" % np.argmax(np.abs(got - want)))
                    # Both edges whole and a few points inside, against the exact weights.
                    edge = {0, 1, half // 2, half - 1, half, half + 1}
                    slots = sorted({k for k in edge | {points - 1 - k for k in edge} |
                                    set(range(0, points, max(points // 4, 1)))
                                    if 0 <= k < points})
                    for slot in slots:
                        exact = exact_savitzky_golay(values, half, order, slot)
                        self.assertLess(abs(got[slot] - exact), 1e-12 * scale, "slot %d" % slot)

    def test_refused(self):
        # name: (points, half-width, order)
        for name, (points, half, order) in {"fewer points than the window": (24, 12, 3),
                                            "order as high as the window": (30, 2, 5),
                                            "negative half-width": (30, -1, 0)}.items():
            with self.subTest(name):
                status, words = self.smoothed(np.arange(points, dtype=float), half, order)
                self.assertEqual((status, words), (1, ["refused"]))


if __name__ == "__main__":
    unittest.main()
