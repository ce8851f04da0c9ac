// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A peak measured above a baseline, as the field measures it: the baseline fitted through the
// background windows either side, and from the current minus the baseline over the peak region
// between them, the peak's potential, height, area and width, with the noise in the windows.

#include <optional>
#include <span>

#include "engine/baseline.h"
#include "engine/scan_data.h"

namespace kelmarin {

struct BaselinePeak {
    BaselineSetting Setting;
    // None when a window holds too few points or the fit failed: nothing below is measured.
    std::optional<BaselineModel> Model;
    // The slot where the current stands highest above the baseline; -1 when none.
    int PeakSlot = -1;
    // In volts as Vi and Vf are typed, nA, nA V, V, nA; the width none where the current does not
    // fall to half the height on both sides within the windows, the signal to noise none where
    // the noise is 0.
    std::optional<double> Potential;
    std::optional<double> Height;
    std::optional<double> Area;
    std::optional<double> Width;
    std::optional<double> Noise;
    std::optional<double> SignalToNoise;
    // The highest point lies on the peak region's first or last point: the peak goes on beyond.
    bool EdgePeak = false;
};

// Measures the peak of `setting` in the scan: `curve` holds the current the measurement reads for
// the scan's first slots (what PeakCurve gives), and only those slots are read. The baseline is
// fitted through the curve's points in both windows, the noise is the root mean square of the
// raw current minus the baseline there, and the peak region is every point strictly between the
// windows.
BaselinePeak MeasureBaselinePeak(const ScanArrays& scan, std::span<const double> curve,
                                 const BaselineSetting& setting);

}  // namespace kelmarin
