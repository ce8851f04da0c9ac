#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Scan files with a known peak: a Gaussian of chosen height, width and
potential on a flat, linear, quadratic or hydrogen-wave background, with or
without seeded Gaussian noise.

The files have the bundled samples' 58-line header (the layout of
samples/st01_r1.txt, with the file's own label and point count) and one
"potential current" line per millivolt, potentials negative and currents in
amperes, CR LF line ends.
"""

import os

import numpy as np

SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples")
HEADER_LINES = 58


def _template():
    with open(os.path.join(SAMPLES, "st01_r1.txt"), "rb") as f:
        lines = f.read().decode("ascii").split("\r\n")
    return lines[:HEADER_LINES]


_TEMPLATE = _template()


def header(label, points):
    lines = []
    for line in _TEMPLATE:
        if line.startswith("File label:"):
            line = "File label: " + label
        elif line.startswith("Data Points ="):
            line = "Data Points = %d" % points
        lines.append(line)
    return lines


def potentials(start_mv=100, end_mv=1200):
    """Inverted potentials in V, 1 mV apart, as the file's text gives them."""
    return np.array([mv / 1000.0 for mv in range(start_mv, end_mv + 1)])


# Backgrounds in nA as functions of the inverted potential E in V.
def flat(level=3.0):
    return lambda e: np.full_like(e, level)


def linear(a=2.0, b=6.0):
    return lambda e: a + b * e


def quadratic(a=4.0, b=-3.0, c=9.0):
    return lambda e: a + b * e + c * e * e


def hydrogen_wave(a=2.0, b=1.5, c1=6.0, w1=0.05, c2=3.0, w2=0.12, e0=1.2):
    """a + b E + c1 exp((E - e0) / w1) + c2 exp((E - e0) / w2): the current
    rising ever faster towards the solvent's reduction at the scan's end."""
    return lambda e: (a + b * e + c1 * np.exp((e - e0) / w1) + c2 * np.exp((e - e0) / w2))


BACKGROUNDS = {"flat": flat(), "linear": linear(), "quadratic": quadratic(),
               "hydrogen": hydrogen_wave()}


def gaussian(e, height, centre, sigma=0.030):
    return height * np.exp(-0.5 * ((e - centre) / sigma) ** 2)


def current_na(e, background, height, centre, sigma=0.030, noise=0.0, seed=None):
    i = background(e) + gaussian(e, height, centre, sigma)
    if noise > 0:
        i = i + np.random.default_rng(seed).normal(0.0, noise, len(e))
    return i


def write_scan(path, label, e, i_na):
    """One scan file of inverted potentials `e` (V) and currents `i_na` (nA)."""
    lines = header(label, len(e))
    lines += ["%.3f\t%.9e" % (-p, c * 1e-9) for p, c in zip(e, i_na)]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def write_peak_scan(path, label, background, height, centre, sigma=0.030, noise=0.0, seed=None,
                    start_mv=100, end_mv=1200):
    e = potentials(start_mv, end_mv)
    write_scan(path, label, e, current_na(e, background, height, centre, sigma, noise, seed))
    return path

