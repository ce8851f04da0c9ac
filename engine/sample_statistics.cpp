// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sample_statistics.h"

#include <cmath>

#include "engine/extended_math.h"
#include "engine/number_format.h"

namespace kelmarin {

// Computes the mean, the deviation over count - 1 and the standard error, then their texts from
// the unrounded numbers. For 2, 4 and 6 the average is 4, the squares sum to 8, the deviation is 2
// and the error about 1.155. `count` must be at least 2, since one value makes the divisor zero.
SampleStatistics StatisticsOf(const double* values, int count) {
    SampleStatistics statistics;
    statistics.Kept.assign(values, values + count);
    double sum = 0.0;
    for (int k = 0; k < count; ++k) sum += values[k];
    const double average = sum / count;
    double squares = 0.0;
    for (int k = 0; k < count; ++k) squares += Square(Difference(values[k], average));
    statistics.Average = average;
    statistics.Deviation = std::sqrt(squares / (count - 1));
    statistics.Error = statistics.Deviation / std::sqrt(static_cast<double>(count));
    statistics.AverageText = ReportedText(statistics.Average);
    statistics.DeviationText = ReportedText(statistics.Deviation);
    statistics.ErrorText = ReportedText(statistics.Error);
    return statistics;
}

}  // namespace kelmarin
