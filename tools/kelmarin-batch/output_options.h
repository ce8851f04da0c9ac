// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch tool's options for its outputs beside the reports (--details, --plots and how their
// statistics and profiles are shown), taken out before the other arguments are read.

#include <string>
#include <variant>
#include <vector>

#include "tools/kelmarin-batch/command_line.h"

namespace kelmarin {

// What the batch tool writes beside the reports (an empty path when it is not asked for), and how
// its views show the statistics: `leave_out_flagged` leaves the flagged replicates out of the
// statistics of the details table and the profiles (the reports always count them);
// `profile_along` is "aux1", "aux2" or "sample", or empty for the profiles' own choice.
struct OutputOptions {
    std::string details_file;
    std::string plots_directory;
    bool leave_out_flagged = false;
    std::string profile_along;
    // The run's jobs: the pictures are drawn by as many processes, no more than the cores.
    // Not an option of its own: the caller sets it from --jobs.
    int jobs = 1;
};

// Takes --details FILE, --plots DIR2, --leave-out-flagged and --profile-along AXIS (or
// --details=FILE, ...) out of `arguments` and leaves every other argument, in its order, for
// ParseCommandLine: the value of another option and everything after "--" stay where they are.
// An option with a value may be given once, and a path not as "-". Without `plots_available`
// (a build without plots) --plots is a usage error; so is --profile-along without --plots, and
// --leave-out-flagged without an output it changes.
std::variant<OutputOptions, UsageError> TakeOutputOptions(std::vector<std::string>& arguments,
                                                          bool plots_available);

}  // namespace kelmarin
