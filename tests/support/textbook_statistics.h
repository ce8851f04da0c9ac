// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// AVG, SD and SE computed independently of the program, for the tests of its statistics.

#include <optional>
#include <vector>

namespace kelmarin::test_support {

// Mean, sample standard deviation and standard error, written here as a textbook writes them,
// apart from the program's own code, to check its statistics against.
struct TextbookStatistics {
    double average = 0.0;
    double deviation = 0.0;
    double error = 0.0;
};

// None for fewer than two values.
std::optional<TextbookStatistics> Textbook(const std::vector<double>& values);

}  // namespace kelmarin::test_support
