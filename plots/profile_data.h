// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run's samples gathered for the profile of one analyte, their numbers as the reports write
// them, and the replicates a view leaves out. Free of Qt: the batch tool's pictures take it too.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analytes.h"
#include "engine/file_record.h"
#include "engine/quantities.h"

namespace kelmarin {

// What the samples of a profile stand along. Default is Aux1 when every sample's Aux1 is a
// number, otherwise the sample number.
enum class ProfileAxis { Default, Aux1, Aux2, Sample };

// How a profile is asked for: along which axis, and which kept replicates its statistics leave
// out: the flagged ones, and those unticked by hand, by list position.
struct ProfileChoice {
    bool LeaveOutFlagged = false;
    ProfileAxis Along = ProfileAxis::Default;
    std::set<int> Unticked;
};

// A completed sample of a run, with its numbers as the reports write them: the profile shows
// what the plot report says, to the digit.
struct ProfileSample {
    int Sample = 0;
    std::string Aux1;
    std::string Aux2;
    double Average = 0.0;
    double Deviation = 0.0;
    double Error = 0.0;
    // The kept replicates' values, as the summary report writes them: those without a flag, and
    // the flagged ones, counted in the statistics or left out; those unticked by hand, flagged
    // or not, apart.
    std::vector<double> Kept;
    std::vector<double> Flagged;
    std::vector<double> Unticked;
    // A flagged replicate is counted in the statistics.
    bool IncludesFlagged = false;
    // Where the sample stands along the profile: the value of its header field, or its number.
    double Position = 0.0;
};

struct Profile {
    // The analyte profiled, the quantity of the run's list its values are, and that quantity's
    // unit as the windows show it.
    std::string Analyte = std::string(OxygenName);
    std::size_t Quantity = HeightQuantity;
    std::string Unit = "nA";
    // In the order of the run.
    std::vector<ProfileSample> Samples;
    // What the samples stand along: Aux1, Aux2 or Sample.
    ProfileAxis Along = ProfileAxis::Sample;
    // The header field asked for, when some sample's word in it is not a number and the samples
    // stand at their numbers instead; Default when there is none.
    ProfileAxis NotNumeric = ProfileAxis::Default;
    // Kept replicates the statistics leave out, over every sample, and of them those unticked
    // by hand; the others are left out for their flags.
    int LeftOut = 0;
    int Unticked = 0;
    // The flagged replicates are left out of the statistics.
    bool FlaggedLeftOut = false;
};

// The record completes a sample with statistics of some analyte: a profile needs no other.
bool HasStatistics(const FileRecord& record);

// The analytes of the run that have statistics on one of its records, in the run's order.
std::vector<Analyte> ProfileAnalytes(const std::vector<FileRecord>& records);

// The O2 profile of the run whose records (every listed file's, in list order) these are: the
// plot report's lines, or the concentrations when the run calibrates oxygen.
Profile ProfileOfRun(const std::vector<FileRecord>& records, const ProfileChoice& choice = {});

// The profile of the analyte named `name`: its AVG, SD and SE of quantity `quantity` of the
// run's list, recounted over the kept replicates `choice` keeps; the samples without statistics
// of it are left out. With nothing left out, the statistics are the run's.
Profile ProfileOf(const std::vector<FileRecord>& records, std::string_view name,
                  std::size_t quantity, const ProfileChoice& choice = {});
// The same, of the quantity an analyte is profiled by: its concentration when it is calibrated
// (of the height above its baseline when it has one), otherwise the height above its baseline,
// or its height.
Profile ProfileOf(const std::vector<FileRecord>& records, std::string_view name,
                  const ProfileChoice& choice = {});
std::size_t ProfiledQuantity(const QuantityList& quantities, const Analyte& analyte);

// A number as the reports write it ("%5.3f" after the rounding up to four decimals), read back.
double ReportedValue(double value);

}  // namespace kelmarin
