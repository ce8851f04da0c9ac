// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/analyte_measurement.h"

#include <utility>

namespace kelmarin {

// The empty value is static, so the reference returned for a quantity past the list stays valid
// after the call: with two quantities, Of(2) gives it instead of reading outside the vector.
const std::optional<double>& AnalyteValue::Of(std::size_t quantity) const {
    static const std::optional<double> none;
    return quantity < Quantities.size() ? Quantities[quantity] : none;
}

AnalyteValue ValueOfPeak(const ScanArrays& scan, const PeakResult& peak, const Analyte& analyte,
                         const QuantityList& quantities, std::optional<BaselinePeak> baseline) {
    AnalyteValue value;
    value.Peak = peak;
    value.Baseline = std::move(baseline);
    // Taken after the move, since the parameter no longer holds the peak by then; `above` points
    // into `value` itself and is null when there is no baseline.
    const BaselinePeak* above = value.Baseline ? &*value.Baseline : nullptr;
    value.Quantities = ComputeQuantities(quantities, {scan, analyte, peak, {}, above});
    return value;
}

AnalyteValue MeasureAnalyte(const ScanArrays& scan, const Analyte& analyte,
                            const QuantityList& quantities, std::optional<BaselinePeak> baseline) {
    PeakResult peak;
    MeasurePeak(scan, analyte.Vi, analyte.Vf, peak);
    return ValueOfPeak(scan, peak, analyte, quantities, std::move(baseline));
}

}  // namespace kelmarin
