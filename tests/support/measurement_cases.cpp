// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/measurement_cases.h"

#include <fstream>
#include <iterator>

#include "engine/scan_data.h"
#include "tests/support/run_fixture.h"

namespace kelmarin::test_support {
namespace {

// A current rising by 1 nA a point, with a falling step from slot `from` (value `height`).
std::function<double(int)> RisingWithStepAt(int from, double height) {
    return [from, height](int i) { return i == from ? height : static_cast<double>(i); };
}

}  // namespace

ScanFile Sweep(const std::string& label, const std::function<double(int)>& current,
               const std::function<double(int)>& potential) {
    std::vector<double> potentials;
    std::vector<double> currents;
    for (int i = 0; i <= 100; ++i) {
        potentials.push_back(potential(i));
        currents.push_back(current(i));
    }
    ScanFile scan;
    scan.label = label;
    return scan.WithPoints(potentials, currents);
}

std::vector<MeasurementCase> MeasurementCases() {
    return {
        {"a falling step in each window",
         PeakScan("S1", 20.0).Text(),
         "0",
         "0.17",
         "0.66",
         {11, true},
         {4, true},
         "OK "},
        {"no falling step in the Vf window: the last smooth point",
         Sweep("S1", RisingWithStepAt(20, 50.0)).Text(),
         "0",
         "0.17",
         "0.66",
         {81, false},
         {21, true},
         "-Vf"},
        // A convex current: the squared distances to the right grow faster than to the left,
        // most at the window's last slot.
        {"no falling step in the Vi window: the most asymmetric point",
         Sweep("S1", [](int i) { return i == 60 ? 1000.0 : i * i / 100.0; }).Text(),
         "0",
         "0.17",
         "0.66",
         {60, true},
         {31, false},
         "-Vi"},
        // A straight line: every point is as far from its left as from its right neighbours.
        {"no point chosen for the minimum",
         Sweep("S1", RisingWithStepAt(60, 1000.0)).Text(),
         "0",
         "0.17",
         "0.66",
         {60, true},
         {NoChoiceIndex, false},
         "-Vi"},
        {"no point in the Vf window",
         Sweep("S1", RisingWithStepAt(20, 50.0),
               [](int i) { return i <= 50 ? i / 100.0 : 0.85 + (i - 51) / 100.0; })
             .Text(),
         "0",
         "0.17",
         "0.66",
         {NoChoiceIndex, false},
         {21, true},
         "-Vf"},
        {"windows above the scan",
         PeakScan("S1", 20.0).Text(),
         "0",
         "5",
         "6",
         {NoChoiceIndex, false},
         {NoChoiceIndex, false},
         "-Vf-Vi"},
        {"windows below the scan",
         PeakScan("S1", 20.0).Text(),
         "0",
         "-5",
         "-4",
         {NoChoiceIndex, false},
         {NoChoiceIndex, false},
         "-Vf-Vi"},
        // The smoothed current rises through both windows; the Vi window's slots lie below 10,
        // where the fallback does not look.
        {"smoothing evens out both falling steps",
         PeakScan("S1", 20.0).Text(),
         "1",
         "0.17",
         "0.66",
         {16, false},
         {NoChoiceIndex, false},
         "-Vf-Vi"},
    };
}

std::string SampleBytes(const std::string& name) {
    std::ifstream file(std::string(KELMARIN_SAMPLES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Prepare(RunFixture& run, const MeasurementCase& c) {
    run.settings.SmoothingText = c.smoothing;
    run.settings.ViText = c.vi;
    run.settings.VfText = c.vf;
    run.Add("scan.txt", c.bytes);
}

}  // namespace kelmarin::test_support
