// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scans that take each path of the peak measurement (falling steps and every fallback) with the
// points it should choose, and the sweeps and sample files other tests build on.

#include <functional>
#include <string>
#include <vector>

#include "tests/support/scan_file.h"

namespace kelmarin::test_support {

// How the measurement should choose one side's point.
struct Choice {
    int index;
    bool from_falling_step;
};

// A scan file, the settings it is measured with, and what the measurement should choose.
struct MeasurementCase {
    std::string name;
    std::string bytes;
    std::string smoothing;
    std::string vi;
    std::string vf;
    Choice maximum;
    Choice minimum;
    std::string status;
};

// A falling step in each window, and each of the measurement's fallbacks: no falling step in a
// window, no point chosen, windows beside the scan; all labelled "S1".
std::vector<MeasurementCase> MeasurementCases();

class RunFixture;

// Gives the run the case's settings texts and its scan as the one file "scan.txt".
void Prepare(RunFixture& run, const MeasurementCase& c);

// 101 points at 0.00, 0.01, ..., 1.00 V (or the potentials `potential` gives) whose currents
// `current` gives. With the default settings the Vi window holds slots 2..31 and the Vf window
// slots 51..81.
ScanFile Sweep(
    const std::string& label, const std::function<double(int)>& current,
    const std::function<double(int)>& potential = [](int i) { return i / 100.0; });

// The bytes of a bundled sample file.
std::string SampleBytes(const std::string& name);

}  // namespace kelmarin::test_support
