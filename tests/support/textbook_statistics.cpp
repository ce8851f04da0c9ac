// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/textbook_statistics.h"

#include <cmath>

namespace kelmarin::test_support {

// Computes the statistics in two passes, first the mean and then the squared deviations from it.
std::optional<TextbookStatistics> Textbook(const std::vector<double>& values) {
    if (values.size() < 2) return std::nullopt;
    const double n = static_cast<double>(values.size());
    double sum = 0.0;
    for (double value : values) sum += value;
    const double mean = sum / n;
    double squares = 0.0;
    for (double value : values) squares += (value - mean) * (value - mean);
    // Dividing by n - 1 needs two values: 10 and 12 give squares 2, deviation 1.414 and error 1.
    const double deviation = std::sqrt(squares / (n - 1.0));
    return TextbookStatistics{mean, deviation, deviation / std::sqrt(n)};
}

}  // namespace kelmarin::test_support
