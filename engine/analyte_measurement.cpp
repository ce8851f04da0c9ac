// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/analyte_measurement.h"

namespace kelmarin {

AnalyteValue ValueOfPeak(const PeakResult& peak, const Analyte& analyte) {
    AnalyteValue value;
    value.Peak = peak;
    // A falling step may end on the last slot; only a fallback leaves it without a choice.
    const bool chosen = (peak.MaxFound || peak.MaxIndex != NoChoiceIndex) &&
                        (peak.MinFound || peak.MinIndex != NoChoiceIndex);
    if (analyte.IsOxygen || chosen) value.Height = peak.PeakHeight;
    if (value.Height && analyte.Calibrated)
        value.Concentration = Concentration(*value.Height, *analyte.Calibrated);
    return value;
}

AnalyteValue MeasureAnalyte(const ScanArrays& scan, const Analyte& analyte) {
    PeakResult peak;
    MeasurePeak(scan, analyte.Vi, analyte.Vf, peak);
    return ValueOfPeak(peak, analyte);
}

}  // namespace kelmarin
