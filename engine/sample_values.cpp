// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sample_values.h"

namespace kelmarin {

// Sorts an analyte's replicate values into one list per quantity and turns lists of two or more
// into statistics; Clear must come between samples, or the next sample's values join the last
// one's.
void SampleValues::Clear() {
    for (std::vector<double>& values : kept_) values.clear();
    counted_ = 0;
}

void SampleValues::Add(std::span<const std::optional<double>> values) {
    // Tested before anything is stored, so a replicate without a height leaves none of its other
    // values behind.
    if (values.size() <= HeightQuantity || !values[HeightQuantity]) return;
    ++counted_;
    for (std::size_t q = 0; q < kept_.size() && q < values.size(); ++q) {
        if (values[q]) kept_[q].push_back(*values[q]);
    }
}

std::optional<AnalyteStatistics> SampleValues::Statistics() const {
    if (counted_ < 2) return std::nullopt;
    AnalyteStatistics statistics;
    statistics.ByQuantity.resize(kept_.size());
    for (std::size_t q = 0; q < kept_.size(); ++q) {
        if (kept_[q].size() >= 2)
            statistics.ByQuantity[q] =
                StatisticsOf(kept_[q].data(), static_cast<int>(kept_[q].size()));
    }
    return statistics;
}

}  // namespace kelmarin
