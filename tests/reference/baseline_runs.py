# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch run on a directory of generated scans, its KelmarinPeaks.csv
read back by analyte and file, for the baseline suites."""

import csv
import os
import subprocess
import unittest

try:
    import numpy  # noqa: F401
    import scipy  # noqa: F401
    SCIENTIFIC = True
except ImportError:  # scripts/install-deps installs both
    SCIENTIFIC = False


def require_scientific():
    """For a suite's setUpModule: skips the whole suite without NumPy and SciPy."""
    if not SCIENTIFIC:
        raise unittest.SkipTest("NumPy and SciPy are needed for the baseline model")

BATCH = os.environ.get("KELMARIN_BATCH", "")
PEAKS = "KelmarinPeaks.csv"
HANG = 600  # seconds: only bounds a hang
BASELINE_FLAGS = ("edge-peak", "below-detection", "baseline-fit")
QUANTITIES = ("peak_potential_V", "peak_height_nA", "peak_area_nA_V", "peak_width_V",
              "noise_nA", "signal_to_noise")


def environment():
    env = {k: v for k, v in os.environ.items()
           if not (k.startswith("LC_") or k in ("LANG", "LANGUAGE"))}
    env["LC_ALL"] = "C.UTF-8"
    return env


def run(directory, files, options):
    """Runs the tool on `files` of `directory`; returns the completed process."""
    if not BATCH:
        raise unittest.SkipTest("KELMARIN_BATCH names no kelmarin-batch")
    return subprocess.run([BATCH, "--dir", ".", "--quiet"] + list(options) + ["--"] + list(files),
                          cwd=directory, env=environment(), stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=HANG)


def table(directory):
    """KelmarinPeaks.csv as {(file, analyte): row}."""
    with open(os.path.join(directory, PEAKS), newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f, strict=True))
    return {(row["file"], row["analyte"]): row for row in rows}


def number(cell):
    return None if cell == "" else float(cell)


def baseline_flags(row):
    return [flag for flag in row["flags"].split(";") if flag in BASELINE_FLAGS]


def analyte_options(name, method, windows=None, vi="0.2", vf="0.6"):
    """--peak and --baseline of an analyte; `windows` the four typed bounds, or
    None for the default windows around VI and VF."""
    options = [] if name == "O2" else ["--peak", "%s:%s:%s" % (name, vi, vf)]
    baseline = "%s:%s" % (name, method)
    if windows is not None:
        baseline += ":" + ":".join(windows)
    return options + ["--baseline", baseline]
