// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a measurement yields per analyte, as a list of named quantities with their units: the
// statistics, the peaks table's columns, the Results window's columns, the profiles and the
// flags go through the list, so that a new quantity is one entry and its computation.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/analytes.h"
#include "engine/baseline_peak.h"
#include "engine/oxygen_peak.h"
#include "engine/quality_flags.h"
#include "engine/scan_data.h"

namespace kelmarin {

// What a quantity is computed from: the scan as smoothed, the analyte, its peak, the values of
// the quantities before it in the list (a concentration is its height's), and the peak above the
// analyte's baseline, when it has one.
struct QuantityInputs {
    const ScanArrays& Scan;
    const Analyte& Of;
    const PeakResult& Peak;
    std::span<const std::optional<double>> Earlier;
    const BaselinePeak* Baseline = nullptr;
};

struct Quantity {
    // As the peaks table names its columns: "height" with "nA" gives height_nA, avg_height_nA...
    std::string Key;
    std::string ColumnUnit;
    // As the windows name it, in lower case ("height"), and its unit there ("µM").
    std::string Name;
    std::string Unit;
    // Whether an analyte yields it at all: a concentration needs a calibration. Its cells stay
    // empty otherwise, and a profile never shows it.
    std::function<bool(const Analyte&)> Yields;
    // Its value in one scan; none where the measurement gives none.
    std::function<std::optional<double>(const QuantityInputs&)> Compute;
    // What a value makes doubtful, beside a value that is not finite, which any quantity flags.
    std::function<QualityFlags(double)> Check;
    // A column of text the peaks table writes after this quantity's, saying how the analyte
    // measures it ("baseline", with the method's name); none when NoteKey is empty.
    std::string NoteKey;
    std::function<std::string(const Analyte&)> Note;

    // The peaks table's column: "height_nA", or the key alone for a quantity without a unit.
    std::string Column() const { return ColumnUnit.empty() ? Key : Key + "_" + ColumnUnit; }
};

using QuantityList = std::vector<Quantity>;

// Every list starts with these two, in this order: a replicate counts in its sample when it has
// a height, and a sample has statistics when two of its kept replicates do.
inline constexpr std::size_t HeightQuantity = 0;
inline constexpr std::size_t ConcentrationQuantity = 1;

// Height (nA) and concentration (uM), shared by every run that measures nothing else.
std::shared_ptr<const QuantityList> StandardQuantities();

// The standard two, then what a peak above a baseline yields: its potential (V), height (nA),
// area (nA V), width at half height (V), the noise (nA) and the signal to noise, with the
// method's name beside them. An analyte without a baseline yields none of these; one with a
// baseline has the concentration of the height above it.
std::shared_ptr<const QuantityList> BaselineQuantities();
inline constexpr std::size_t PeakHeightQuantity = 3;

// The list a run of `analytes` measures: the baseline quantities when any has a baseline.
std::shared_ptr<const QuantityList> QuantitiesFor(const std::vector<Analyte>& analytes);

// A quantity's values in one scan, in the list's order.
std::vector<std::optional<double>> ComputeQuantities(const QuantityList& quantities,
                                                     const QuantityInputs& inputs);

// "Height" of "height": how a heading starts.
std::string Capitalised(const std::string& name);

}  // namespace kelmarin
