#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Independent model of a peak measured above a baseline, in NumPy and SciPy.

It takes a scan as the standard-library model reads it (kelmarin_reference's
Engine: potentials with the sign inverted, currents in nA, the moving
average) and measures the peak between two background windows the way
kelmarin-batch's KelmarinPeaks.csv reports it: the baseline's fit, the
peak's potential, height, area and width, the noise and the signal to noise,
with the flags edge-peak, below-detection and baseline-fit.

Every step is written from the definitions, with other algorithms than the
engine's where there is a choice: the tangent by testing every lower-window
point, the polynomials by numpy's least squares, the exponential by SciPy's
bounded scalar minimiser over the rate.
"""

import math
import os
import sys

import numpy as np
from scipy.optimize import minimize_scalar
from scipy.signal import savgol_filter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kelmarin_reference as K  # noqa: E402  (the scan reader and the moving average)

METHODS = ("tangent", "linear", "quadratic", "cubic", "exponential")
POINTS_PER_WINDOW = {"tangent": 1, "linear": 1, "quadratic": 2, "cubic": 2, "exponential": 2}
DEGREE = {"linear": 1, "quadratic": 2, "cubic": 3}
MAX_RATE = 80.0
DETECTION_LIMIT = 3.0


def single(x):
    return float(np.float32(x))


def default_windows(vi_text, vf_text):
    """The default left and right windows of an analyte typed with Vi and Vf:
    each bound is the float setting plus the offset, formed in extended and
    rounded to single, as the oxygen windows' are."""
    vi, vf = single(float(vi_text)), single(float(vf_text))
    left = (K.ext_add_to_single(vi, -0.15), K.ext_add_to_single(vi, 0.15))
    right = (K.ext_add_to_single(vf, 0.15), K.ext_add_to_single(vf, 0.3))
    return left, right


def typed_window(from_text, to_text):
    return single(float(from_text)), single(float(to_text))


class Scan:
    """A scan file read by the standard-library model."""

    def __init__(self, path, smoothing_half_width=9):
        engine = K.Engine()
        if not engine.read_scan_file(path, str(smoothing_half_width).encode()):
            raise ValueError("not a scan file: %s" % path)
        n = engine.count
        self.half_width = smoothing_half_width
        self.potential = np.array(engine.potential[:n])
        self.current = np.array(engine.current[:n])
        self.moving = np.array(engine.smoothed[:n])
        self.label = engine.label.decode()


def peak_curve(scan, smoothing):
    """(curve, usable): the current the measurement reads and how many of the
    scan's first slots it may use. `smoothing` is "moving", "none" or
    ("savitzky-golay", half, order)."""
    n = len(scan.current)
    if smoothing == "moving":
        # The last half-width points have no whole window and are not read.
        usable = n - scan.half_width
        return scan.moving, usable if usable > scan.half_width else 0
    if smoothing == "none":
        return scan.current, n
    _, half, order = smoothing
    if n < 2 * half + 1:
        return np.zeros(0), 0
    return savgol_filter(scan.current, 2 * half + 1, order), n


# ---------------------------------------------------------------------------
# Baselines: each returns a function of the potential, or None
# ---------------------------------------------------------------------------

def fit_tangent(x_lo, y_lo, x_hi, y_hi):
    """The line under every point that touches a lower-window point and an
    upper-window point. From each lower point the line of least slope to the
    upper points has every upper point on or above it; the tangent is the one
    of those with no lower point below it (the least violation, to stay clear
    of rounding)."""
    x_all = np.concatenate([x_lo, x_hi])
    y_all = np.concatenate([y_lo, y_hi])
    slopes = (y_hi[None, :] - y_lo[:, None]) / (x_hi[None, :] - x_lo[:, None])
    best = np.argmin(slopes, axis=1)
    s = slopes[np.arange(len(x_lo)), best]
    # Residual of every point above the line from each lower point.
    residual = y_all[None, :] - (y_lo[:, None] + s[:, None] * (x_all[None, :] - x_lo[:, None]))
    i = int(np.argmax(residual.min(axis=1)))
    xa, ya, slope = x_lo[i], y_lo[i], s[i]
    return lambda x: ya + slope * (np.asarray(x) - xa)


def fit_polynomial(x, y, degree):
    coefficients, _, rank, _ = np.linalg.lstsq(np.vander(x, degree + 1, increasing=True), y,
                                               rcond=None)
    if rank < degree + 1:
        return None
    return lambda t: np.vander(np.atleast_1d(t), degree + 1, increasing=True) @ coefficients


def _bend(k, x):
    """exp(k x) less its straight part, divided by k^2: the exponential shape,
    which tends to x^2 / 2 as k goes to 0 (the quadratic limit)."""
    x = np.asarray(x, dtype=float)
    if abs(k) < 1e-3:
        kx = k * x
        return x * x * (0.5 + kx / 6.0 + kx * kx / 24.0 + kx ** 3 / 120.0)
    return (np.expm1(k * x) - k * x) / (k * k)


def _exponential_columns(k, x):
    return np.column_stack([np.ones_like(x), x, _bend(k, x)])


def _exponential_residual(k, x, y):
    a = _exponential_columns(k, x)
    coefficients = np.linalg.lstsq(a, y, rcond=None)[0]
    r = y - a @ coefficients
    return float(r @ r), coefficients


def fit_exponential(x, y):
    """a + b x + c exp(k x) on x in [0, 1]: the rate k by a grid over
    [-MAX_RATE, MAX_RATE] and SciPy's bounded minimiser around the grid's best;
    None when the best lies on the range's edge."""
    grid = np.linspace(-MAX_RATE, MAX_RATE, 321)
    values = np.array([_exponential_residual(k, x, y)[0] for k in grid])
    j = int(np.argmin(values))
    if j == 0 or j == len(grid) - 1:
        return None
    result = minimize_scalar(lambda k: _exponential_residual(k, x, y)[0],
                             bounds=(grid[j - 1], grid[j + 1]), method="bounded",
                             options={"xatol": 1e-10})
    k = float(result.x) if result.fun <= values[j] else float(grid[j])
    coefficients = _exponential_residual(k, x, y)[1]
    return lambda t: _exponential_columns(k, np.atleast_1d(np.asarray(t, dtype=float))) @ coefficients


def fit_baseline(method, e_lo, y_lo, e_hi, y_hi):
    """The baseline through both windows' points as a function of E, or None."""
    need = POINTS_PER_WINDOW[method]
    if len(e_lo) < need or len(e_hi) < need:
        return None
    e_all = np.concatenate([e_lo, e_hi])
    origin, scale = e_all.min(), e_all.max() - e_all.min()
    if not scale > 0:
        return None

    def scaled(e):
        return (np.asarray(e, dtype=float) - origin) / scale

    if method == "tangent":
        f = fit_tangent(scaled(e_lo), y_lo, scaled(e_hi), y_hi)
    elif method == "exponential":
        f = fit_exponential(scaled(e_all), np.concatenate([y_lo, y_hi]))
    else:
        f = fit_polynomial(scaled(e_all), np.concatenate([y_lo, y_hi]), DEGREE[method])
    if f is None:
        return None
    return lambda e: f(scaled(e))


# ---------------------------------------------------------------------------
# The measurement
# ---------------------------------------------------------------------------

EMPTY = {"peak_potential_V": None, "peak_height_nA": None, "peak_area_nA_V": None,
         "peak_width_V": None, "noise_nA": None, "signal_to_noise": None, "baseline": None}


def measure(scan, method, left, right, smoothing="moving"):
    """The peak above the baseline: a dict of the KelmarinPeaks.csv columns
    (None for an empty cell) and "flags", the list of this measurement's flags.
    `left` and `right` are (FROM, TO) pairs of single-precision potentials."""
    curve, usable = peak_curve(scan, smoothing)
    e = scan.potential[:usable]
    y = np.asarray(curve[:usable], dtype=float)
    raw = scan.current[:usable]
    lower, upper = (left, right) if left[0] <= right[0] else (right, left)
    in_lower = (e >= lower[0]) & (e <= lower[1])
    in_upper = (e >= upper[0]) & (e <= upper[1])
    in_region = (e > lower[1]) & (e < upper[0])
    region = np.flatnonzero(in_region)
    failed = dict(EMPTY, flags=["baseline-fit"])

    baseline = fit_baseline(method, e[in_lower], y[in_lower], e[in_upper], y[in_upper])
    if baseline is None or len(region) == 0:
        return failed
    d = y - baseline(e)

    top = region[int(np.argmax(d[region]))]   # argmax takes the first of equal maxima
    height = float(d[top])
    # Trapezoids between neighbouring slots that are both in the region.
    pairs = np.flatnonzero(in_region[:-1] & in_region[1:])
    area = float(np.sum(np.abs(e[pairs + 1] - e[pairs]) * (d[pairs] + d[pairs + 1]) / 2.0))
    width = half_height_width(e, d, top, height, lower[0], upper[1])
    windows = in_lower | in_upper
    noise = math.sqrt(float(np.mean((raw[windows] - baseline(e[windows])) ** 2)))
    snr = height / noise if noise > 0 else None

    flags = []
    if top == region[0] or top == region[-1]:
        flags.append("edge-peak")
    if snr is not None and snr < DETECTION_LIMIT:
        flags.append("below-detection")
    return {"peak_potential_V": float(e[top]), "peak_height_nA": height,
            "peak_area_nA_V": area, "peak_width_V": width, "noise_nA": noise,
            "signal_to_noise": snr, "baseline": method, "flags": flags}


def half_height_width(e, d, top, height, domain_from, domain_to):
    """Full width at half height, walking from the top in both directions
    while the next slot's potential lies in [domain_from, domain_to]."""
    if not height > 0:
        return None
    half = height / 2.0
    crossings = []
    for step in (-1, 1):
        i, found = top, None
        while 0 <= i + step < len(d):
            j = i + step
            if not domain_from <= e[j] <= domain_to:
                break
            if d[j] < half:
                found = e[i] + (d[i] - half) / (d[i] - d[j]) * (e[j] - e[i])
                break
            i = j
        if found is None:
            return None
        crossings.append(found)
    return abs(crossings[1] - crossings[0])


# ---------------------------------------------------------------------------
# Known answers
# ---------------------------------------------------------------------------

def gaussian_area(height, sigma):
    return height * sigma * math.sqrt(2.0 * math.pi)


def smoothing_loss(sigma_points, smoothing, moving_half_width=9):
    """The factor by which a smoothing lowers the top of a Gaussian of unit
    height and `sigma_points` standard deviation, sampled on whole points with
    its top on a point."""
    reach = int(12 * sigma_points) + 200
    t = np.arange(-reach, reach + 1, dtype=float)
    g = np.exp(-0.5 * (t / sigma_points) ** 2)
    if smoothing == "none":
        return 1.0
    if smoothing == "moving":
        n = moving_half_width
        kernel = np.ones(2 * n + 1) / (2 * n + 1)
        return float(np.max(np.convolve(g, kernel, mode="same")))
    _, half, order = smoothing
    return float(np.max(savgol_filter(g, 2 * half + 1, order)))
