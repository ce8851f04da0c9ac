// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/analytes.h"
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
    // The kept replicates' values, as the summary report writes them.
    std::vector<double> Kept;
    // Where the sample stands along the profile: its Aux1 value or its number.
    double Position = 0.0;
};

struct Profile {
    // The analyte profiled, and whether its values are concentrations in uM rather than peak
    // heights in nA.
    std::string Analyte = std::string(OxygenName);
    bool Concentrations = false;
    // In the order of the run.
    std::vector<ProfileSample> Samples;
    // Every sample's Aux1 is a number, and the samples stand at those values; otherwise they
    // stand at their sample numbers.
    bool ByAux1 = false;
};

// The record completes a sample with statistics of some analyte: a profile needs no other.
bool HasStatistics(const FileRecord& record);

// The analytes of the run that have statistics on one of its records, in the run's order.
std::vector<Analyte> ProfileAnalytes(const std::vector<FileRecord>& records);

// The O2 profile of the run whose records these are: the plot report's lines, or the
// concentrations when the run calibrates oxygen.
Profile ProfileOfRun(const std::vector<FileRecord>& records);

// The profile of the analyte named `name`: its AVG, SD and SE of the concentrations when it is
// calibrated, otherwise of the heights; the samples without statistics of it are left out.
Profile ProfileOf(const std::vector<FileRecord>& records, std::string_view name);

// A number as the reports write it ("%5.3f" after the rounding up to four decimals), read back.
double ReportedValue(double value);

}  // namespace kelmarin
