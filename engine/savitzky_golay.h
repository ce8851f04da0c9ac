// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Savitzky-Golay smoothing: each point replaced by the value at it of the least-squares polynomial
// through the points around it, which keeps a narrow peak's height where a moving average
// flattens it.

#include <span>

namespace kelmarin {

// Smooths `values` into `smoothed` (as many slots) with a window of 2 `half_width` + 1 points and
// a polynomial of degree `order`. A point closer to an end than the half-width takes the value
// of the polynomial fitted to the first or last whole window, so that every point is smoothed
// (SciPy's savgol_filter in its default mode does the same). False, leaving `smoothed` as it
// was, when the half-width is negative, the order is negative or not below the window's points,
// or there are fewer values than the window holds.
bool SavitzkyGolay(std::span<const double> values, int half_width, int order,
                   std::span<double> smoothed);

}  // namespace kelmarin
