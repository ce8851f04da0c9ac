// SPDX-License-Identifier: GPL-3.0-or-later
// A scan with a second peak one volt after the oxygen one, for the plots of several analytes.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/run_fixture.h"

namespace kelmarin::test_support {

// The second peak's windows: those of PeakScan's oxygen peak, one volt further.
inline constexpr const char* SecondVi = "1.17";
inline constexpr const char* SecondVf = "1.66";

// PeakScan's 21 points, then 20 more on 1.05, 1.10, ..., 2.00 V that repeat its shape one volt
// further, standing on its last current: one falling step in each of the second windows, from
// 3 to 1 nA above that current at 1.15 to 1.20 V (the minimum), and from 1 + `second` to
// `second` at 1.55 to 1.60 V (the maximum). With half-width 0, the default Vi and Vf measure
// `oxygen`, and SecondVi and SecondVf measure `second`.
inline ScanFile TwoPeakScan(const std::string& label, double oxygen, double second) {
    ScanFile scan;
    scan.label = label;
    const auto shape = [](double height) {
        const double top = 1.0 + height;
        // Below the maximum before its window, as in PeakScan.
        const double before = std::min(7.0, top - 1.0);
        return std::vector<double>{0,       1,       2,       3,       1,       2,       3,
                                   4,       5,       6,       before,  top,     height,  top,
                                   top + 1, top + 2, top + 3, top + 4, top + 5, top + 6, top + 7};
    };
    std::vector<double> potentials;
    for (int k = 0; k <= 40; ++k) potentials.push_back(k / 20.0);
    std::vector<double> currents = shape(oxygen);
    const double base = currents.back() + 1.0;
    const std::vector<double> later = shape(second);
    for (std::size_t k = 1; k < later.size(); ++k) currents.push_back(base + later[k]);
    return scan.WithPoints(potentials, currents);
}

}  // namespace kelmarin::test_support
