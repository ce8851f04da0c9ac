// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "engine/batch_run.h"

namespace kelmarin {

// A completed sample of a run, with its numbers as the reports write them: the profile shows
// what the plot report says, to the digit.
struct ProfileSample {
    int Sample = 0;
    std::string Aux1;
    double Average = 0.0;
    double Deviation = 0.0;
    double Error = 0.0;
    // The kept replicates' O2 values, as the summary report writes them.
    std::vector<double> Kept;
    // Where the sample stands along the profile: its Aux1 value or its number.
    double Position = 0.0;
};

struct Profile {
    // In the order of the run.
    std::vector<ProfileSample> Samples;
    // Every sample's Aux1 is a number, and the samples stand at those values; otherwise they
    // stand at their sample numbers.
    bool ByAux1 = false;
};

// The samples of a run that have statistics, from the records of its files.
Profile ProfileOfRun(const std::vector<FileRecord>& records);

// A number as the reports write it ("%5.3f" after the rounding up to four decimals), read back.
double ReportedValue(double value);

}  // namespace kelmarin
