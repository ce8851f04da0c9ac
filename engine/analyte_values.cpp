// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/analyte_values.h"

#include "engine/scan_checks.h"

namespace kelmarin {

void MeasureAnalyteValues(const ScanArrays& scan, int half_width, const PeakResult& peak,
                          const std::vector<Analyte>& analytes, std::vector<AnalyteValue>& values) {
    values.clear();
    values.reserve(analytes.size());
    for (const Analyte& analyte : analytes) {
        AnalyteValue& value = values.emplace_back(analyte.IsOxygen ? ValueOfPeak(peak, analyte)
                                                                   : MeasureAnalyte(scan, analyte));
        value.Flags = MeasurementFlags(scan, half_width, analyte, value);
    }
}

}  // namespace kelmarin
