// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// AVG, SD and SE of a completed sample's kept replicates, as numbers and as the reports write
// them.

#include <string>
#include <vector>

namespace kelmarin {

// AVG, SD and SE of a completed sample's kept replicates, unrounded, and as the reports write
// them.
struct SampleStatistics {
    double Average = 0.0;
    double Deviation = 0.0;
    double Error = 0.0;
    std::string AverageText;
    std::string DeviationText;
    std::string ErrorText;
    // The kept replicates' values, in position order.
    std::vector<double> Kept;
};

// AVG, SD and SE of `count` values (2 or more), summed in position order.
SampleStatistics StatisticsOf(const double* values, int count);

}  // namespace kelmarin
