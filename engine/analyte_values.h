// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every analyte's value in one scan, with its flags: what a worker thread measures for a file
// ahead of the run.

#include <vector>

#include "engine/analyte_measurement.h"
#include "engine/analytes.h"
#include "engine/oxygen_peak.h"
#include "engine/peak_smoothing.h"
#include "engine/quantities.h"
#include "engine/scan_data.h"

namespace kelmarin {

// Every analyte's value in one scan smoothed over `half_width`, with its flags, into `values`
// (whose storage is reused): oxygen's is `peak`, the one the summary report writes, and every
// other analyte is measured on the same scan. An analyte with a baseline is also measured above
// it, on the current as `smoothing` gives it. Depends on nothing but its arguments, so that a
// worker thread can measure a file ahead of the run.
void MeasureAnalyteValues(const ScanArrays& scan, int half_width, const PeakResult& peak,
                          const std::vector<Analyte>& analytes, const QuantityList& quantities,
                          const PeakSmoothing& smoothing, std::vector<AnalyteValue>& values);

}  // namespace kelmarin
