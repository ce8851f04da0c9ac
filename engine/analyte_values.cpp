// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/analyte_values.h"

#include "engine/scan_checks.h"

namespace kelmarin {

void MeasureAnalyteValues(const ScanArrays& scan, int half_width, const PeakResult& peak,
                          const std::vector<Analyte>& analytes, const QuantityList& quantities,
                          std::vector<AnalyteValue>& values) {
    values.clear();
    values.reserve(analytes.size());
    for (const Analyte& analyte : analytes) {
        AnalyteValue& value =
            values.emplace_back(analyte.IsOxygen ? ValueOfPeak(scan, peak, analyte, quantities)
                                                 : MeasureAnalyte(scan, analyte, quantities));
        value.Flags = MeasurementFlags(scan, half_width, analyte, value, quantities);
    }
}

}  // namespace kelmarin
