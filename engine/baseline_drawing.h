// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a plot draws of a peak measured above a baseline: the baseline across its windows and the
// peak region, the current it was measured on, and the peak, all as the measurement took them,
// so that a picture shows exactly what the tables say.

#include <optional>
#include <span>
#include <vector>

#include "engine/baseline_peak.h"
#include "engine/scan_data.h"

namespace kelmarin {

struct BaselineDrawing {
    BaselineMethod Method = BaselineMethod::Linear;
    // Every point the measurement read, from the lower window's first to the upper window's last,
    // in the scan's order: its potential, the baseline there and the current measured.
    std::vector<double> Potential;
    std::vector<double> Baseline;
    std::vector<double> Current;
    // The same of the peak region alone, between which and the baseline the area lies.
    std::vector<double> RegionPotential;
    std::vector<double> RegionBaseline;
    std::vector<double> RegionCurrent;
    // The peak: its potential, the current there and the baseline under it.
    double PeakPotential = 0.0;
    double PeakCurrent = 0.0;
    double PeakBaseline = 0.0;
};

// The drawing of `peak`, measured in `scan` on `curve` (the current PeakCurve gave, for the slots
// the measurement may read); none when no baseline was fitted.
std::optional<BaselineDrawing> DrawBaseline(const ScanArrays& scan, std::span<const double> curve,
                                            const BaselinePeak& peak);

}  // namespace kelmarin
