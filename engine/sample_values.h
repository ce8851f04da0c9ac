// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The values of one analyte's kept replicates in a sample, quantity by quantity, and the
// statistics they give once the sample is complete: the run's own statistics and every
// recount of a view come from here.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "engine/quantities.h"
#include "engine/sample_statistics.h"

namespace kelmarin {

// A completed sample's statistics of one analyte, over its kept replicates that have a height:
// each quantity's, in the list's order, where two or more of them have a value of it.
struct AnalyteStatistics {
    std::vector<std::optional<SampleStatistics>> ByQuantity;

    // Of quantity `quantity`, when it has statistics.
    const SampleStatistics* Of(std::size_t quantity) const {
        return quantity < ByQuantity.size() && ByQuantity[quantity] ? &*ByQuantity[quantity]
                                                                    : nullptr;
    }
    // Always there: a sample has statistics of an analyte when it has two heights.
    const SampleStatistics& Height() const { return *ByQuantity[HeightQuantity]; }
};

class SampleValues {
public:
    explicit SampleValues(std::size_t quantities = 0) : kept_(quantities) {}

    // Starts the next sample; the storage stays.
    void Clear();
    // A kept replicate's values in the list's order. One without a height is not counted.
    void Add(std::span<const std::optional<double>> values);
    // The replicates added with a height.
    int Counted() const { return counted_; }
    // Each quantity's statistics, summed in position order; none with fewer than two heights.
    std::optional<AnalyteStatistics> Statistics() const;

private:
    std::vector<std::vector<double>> kept_;
    int counted_ = 0;
};

}  // namespace kelmarin
