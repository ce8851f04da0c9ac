// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/analyte_scans.h"

#include <algorithm>
#include <vector>

#include "engine/scan_data.h"

namespace kelmarin::test_support {
namespace {

// The currents of a PeakScan of `height`, slot by slot from 0.00 V.
std::vector<double> PeakCurrents(double height) {
    // For height 9, top is 10 and before is min(7, 9) = 7; for height 3, top is 4 and before is 3.
    const double top = 1.0 + height;
    // Below the maximum before its window, as in PeakScan.
    const double before = std::min(7.0, top - 1.0);
    // Slots 3 to 4 fall from 3 to 1, and slots 11 to 12 from top to height.
    return {0,   1,      2,   3,       1,       2,       3,       4,       5,       6,      before,
            top, height, top, top + 1, top + 2, top + 3, top + 4, top + 5, top + 6, top + 7};
}

}  // namespace

ScanFile TwoPeakScan(const std::string& label, double o2_height, double second_height) {
    std::vector<double> potentials;
    for (int k = 0; k <= 40; ++k) potentials.push_back(k / 20.0);
    std::vector<double> currents = PeakCurrents(o2_height);
    const std::vector<double> second = PeakCurrents(second_height);
    // The second shape's slot 0 is dropped because 1.00 V already has a point: 21 + 20 currents
    // match the 41 potentials, and WithPoints throws on unequal counts.
    currents.insert(currents.end(), second.begin() + 1, second.end());
    ScanFile scan;
    scan.label = label;
    return scan.WithPoints(potentials, currents);
}

MeasurementCase LastSlotCase() {
    constexpr int Maximum = 1000;
    std::vector<double> potentials;
    std::vector<double> currents;
    for (int i = 0; i < MaxScanPoints; ++i) {
        potentials.push_back(i / 10000.0);
        currents.push_back(i);
    }
    // Slot 1000, at 0.1 V, stands at 5000 before 1001, which makes the falling step for the
    // maximum.
    currents[Maximum] = 5000.0;
    // The ramp would otherwise rise to the end; 10 after 9998 makes the last slot the foot of a
    // step.
    currents[NoChoiceIndex] = 10.0;
    ScanFile scan;
    scan.label = "S1";
    scan.WithPoints(potentials, currents);
    return {"a falling step onto the last slot",
            scan.Text(),
            "0",
            "0.95",
            "0.2",
            {Maximum, true},
            {NoChoiceIndex, true},
            "OK "};
}

}  // namespace kelmarin::test_support
