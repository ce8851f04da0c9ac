// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One analyte measured in one scan, by the same rule as oxygen in the analyte's own windows:
// its peak, its height, its concentration when calibrated, and its flags.

#include <optional>

#include "engine/analytes.h"
#include "engine/oxygen_peak.h"
#include "engine/quality_flags.h"
#include "engine/scan_data.h"

namespace kelmarin {

// One analyte measured in one scan.
struct AnalyteValue {
    PeakResult Peak;
    // In nA. Oxygen always has one, as the summary report writes it; any other analyte has none
    // when a fallback chose no point ("no point").
    std::optional<double> Height;
    // In uM, for a calibrated analyte with a height.
    std::optional<double> Concentration;
    // What makes this measurement doubtful; set by the run (see MeasurementFlags).
    QualityFlags Flags;
};

// What `peak` gives for `analyte`: its height, or none, and its concentration.
AnalyteValue ValueOfPeak(const PeakResult& peak, const Analyte& analyte);

// Measures `analyte` in the smoothed scan, from nothing but the scan and the analyte.
AnalyteValue MeasureAnalyte(const ScanArrays& scan, const Analyte& analyte);

}  // namespace kelmarin
