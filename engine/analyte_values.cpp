// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/analyte_values.h"

#include <span>
#include <utility>

#include "engine/scan_checks.h"

namespace kelmarin {

void MeasureAnalyteValues(const ScanArrays& scan, int half_width, const PeakResult& peak,
                          const std::vector<Analyte>& analytes, const QuantityList& quantities,
                          const PeakSmoothing& smoothing, std::vector<AnalyteValue>& values) {
    values.clear();
    values.reserve(analytes.size());
    // The curve is the same for every analyte: formed once, for the first that needs it.
    std::vector<double> curve;
    // -1 means the curve is not formed yet. Zero is a length like any other, so a curve without
    // usable points is not formed again for the next analyte.
    int usable = -1;
    for (const Analyte& analyte : analytes) {
        std::optional<BaselinePeak> above;
        if (analyte.Baseline) {
            if (usable < 0) usable = PeakCurve(scan, half_width, smoothing, curve);
            // The span covers just the first `usable` elements of the curve, the count PeakCurve
            // returned.
            above = MeasureBaselinePeak(
                scan, std::span<const double>(curve).first(static_cast<std::size_t>(usable)),
                *analyte.Baseline);
        }
        // Oxygen takes over the peak passed in rather than being measured again.
        AnalyteValue& value = values.emplace_back(
            analyte.IsOxygen ? ValueOfPeak(scan, peak, analyte, quantities, std::move(above))
                             : MeasureAnalyte(scan, analyte, quantities, std::move(above)));
        // Comes last because the flags are worked out from the finished value, its quantities and
        // baseline included.
        value.Flags = MeasurementFlags(scan, half_width, analyte, value, quantities);
    }
}

}  // namespace kelmarin
