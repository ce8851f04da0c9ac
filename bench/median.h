// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The median of a benchmark's rounds: what a disturbance of the machine in one round moves least.

#include <algorithm>
#include <vector>

namespace kelmarin::bench {

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace kelmarin::bench
