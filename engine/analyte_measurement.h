// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One analyte measured in one scan: its peak and the values of the run's quantities.

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/analytes.h"
#include "engine/baseline_peak.h"
#include "engine/oxygen_peak.h"
#include "engine/quality_flags.h"
#include "engine/quantities.h"
#include "engine/scan_data.h"

namespace kelmarin {

struct AnalyteValue {
    PeakResult Peak;
    // The value of each quantity of the run's list, in its order. Oxygen always has a height, as
    // the summary report writes it; any other analyte has none when a fallback chose no point
    // ("no point"). A concentration only for a calibrated analyte with a height.
    std::vector<std::optional<double>> Quantities;
    // What makes this measurement doubtful; set by the run (see MeasurementFlags).
    QualityFlags Flags;
    // The peak above the analyte's baseline, when it has one.
    std::optional<BaselinePeak> Baseline;

    // The value of quantity `quantity`; none beyond the list.
    const std::optional<double>& Of(std::size_t quantity) const;
    // For a value made by hand: quantity `quantity`'s place, the list grown to hold it.
    std::optional<double>& At(std::size_t quantity) {
        if (Quantities.size() <= quantity) Quantities.resize(quantity + 1);
        return Quantities[quantity];
    }
    const std::optional<double>& Height() const { return Of(HeightQuantity); }
    // In uM.
    const std::optional<double>& Concentration() const { return Of(ConcentrationQuantity); }
};

// What `peak`, measured in `scan`, and `baseline`, the peak above the analyte's baseline if it
// has one, give for `analyte`: the value of each of `quantities`.
AnalyteValue ValueOfPeak(const ScanArrays& scan, const PeakResult& peak, const Analyte& analyte,
                         const QuantityList& quantities = *StandardQuantities(),
                         std::optional<BaselinePeak> baseline = std::nullopt);

// Measures `analyte` in the smoothed scan, from nothing but the scan, the analyte and the peak
// above its baseline.
AnalyteValue MeasureAnalyte(const ScanArrays& scan, const Analyte& analyte,
                            const QuantityList& quantities = *StandardQuantities(),
                            std::optional<BaselinePeak> baseline = std::nullopt);

}  // namespace kelmarin
