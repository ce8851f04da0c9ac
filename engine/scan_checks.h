// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The flags of a scan file (what makes every measurement in it doubtful) and of each
// analyte's measurement in it.

#include "engine/analyte_measurement.h"
#include "engine/analytes.h"
#include "engine/quality_flags.h"
#include "engine/quantities.h"
#include "engine/scan_data.h"

namespace kelmarin {

// What a scan file holds that makes every measurement in it doubtful, and the span of its
// potentials, which tells a window that lies outside the scan.
struct ScanCheck {
    // Wide smoothing, irregular data lines, points that are not finite.
    QualityFlags Flags;
    // The lowest and highest stored potential, as stored: sign inverted, the scale of Vi and Vf.
    double LowestPotential = 0.0;
    double HighestPotential = 0.0;
};

// Checks the stored points of a scan smoothed over `half_width`, whose reader found its data
// lines irregular or not.
ScanCheck CheckScan(const ScanArrays& scan, int half_width, bool irregular_data);

// The flags of `value`, measured for `analyte` in `scan` smoothed over `half_width`: how its
// points were chosen, the values of `quantities` (each one's own check, and any that is not
// finite), windows that hold no point of the scan, and what the
// measurement read: past the scan's smoothed points, currents no instrument records, chosen
// points that are not full means or that lie on a window's edge.
QualityFlags MeasurementFlags(const ScanArrays& scan, int half_width, const Analyte& analyte,
                              const AnalyteValue& value,
                              const QuantityList& quantities = *StandardQuantities());

}  // namespace kelmarin
