// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/scan_data.h"

namespace kelmarin {

struct PeakResult {
    bool MaxFound = false;
    bool MinFound = false;
    // Deliberate: the searches start from 0 and 1000 nA, yet the first falling step in a window
    // is taken whatever its current, negative or above 1000 (oxygen_peak_test
    // MaximumInTheVfWindow "negative falling steps: the first one counts, not the start value",
    // MinimumInTheViWindow "landings at or above 1000: the first one counts, not the start
    // value").
    float MaxCurrent = 0.0f;
    float MinCurrent = 1000.0f;
    float MaxPotential = 0.0f;
    float MinPotential = 0.0f;
    double PeakHeight = 0.0;
    // The slots of the chosen maximum and minimum; NoChoiceIndex when a fallback chose none (or
    // nothing was measured), which is where the end marker sits.
    int MaxIndex = NoChoiceIndex;
    int MinIndex = NoChoiceIndex;
};

// Window half-width around Vi and Vf, in volts.
inline constexpr double WindowHalfWidth = 0.15;

// A window bound: the single-precision setting and the double offset combined in extended
// precision, then rounded to single precision.
float WindowBound(float setting, double offset);

// Measures a peak of the scan: the highest point from which the smoothed current falls within
// Vf +/- 0.15 V, minus the lowest point to which it falls within Vi +/- 0.15 V, with the
// shape-based fallbacks when a window holds no falling step. A fallback that chooses no point
// leaves NoChoiceIndex and takes the end marker's slot. Fills `result` and returns its
// PeakHeight.
double MeasurePeak(const ScanArrays& scan, float vi, float vf, PeakResult& result);

// The oxygen peak, which keeps whatever the end marker's slot gives when no point is chosen.
inline double MeasureOxygenPeak(const ScanArrays& scan, float vi, float vf, PeakResult& result) {
    return MeasurePeak(scan, vi, vf, result);
}

}  // namespace kelmarin
