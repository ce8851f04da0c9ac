// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The peak measurement between the Vi and Vf windows, the oxygen peak's and every analyte's,
// with the slots it read in each window, from which the flags are raised.

#include "engine/scan_data.h"

namespace kelmarin {

// A run of consecutive slots, First to Last; empty when Last is below First.
struct SlotSpan {
    int First = 0;
    int Last = -1;

    bool Empty() const { return Last < First; }
};

// What the measurement went through for one window, so that its flags need not walk it again.
struct WindowSlots {
    // The walk: from the first slot at or above the lower bound, on while below the upper one.
    // Empty when no slot reaches the lower bound or the first that does is already at or above
    // the upper one.
    SlotSpan Walk;
    // The smoothed slots the falling-step tests read: the walk's and the one after each.
    SlotSpan StepReads;
    // The smoothed slots the fallback's neighbourhoods read, when it ran and tried a point.
    SlotSpan FallbackReads;
};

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
    // What the measurement went through in each window; nothing when it was not measured.
    WindowSlots ViSlots;
    WindowSlots VfSlots;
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
