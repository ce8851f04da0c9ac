// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "tools/kelmarin-batch/command_line.h"

namespace kelmarin {

// What the batch tool writes beside the reports; an empty path when it is not asked for.
struct OutputOptions {
    std::string details_file;
    std::string plots_directory;
    bool leave_out_flagged = false;
    std::string profile_along;
};

// Takes --details FILE and --plots DIR2 (or --details=FILE, --plots=DIR2) out of `arguments`
// and leaves every other argument, in its order, for ParseCommandLine: the value of another
// option and everything after "--" stay where they are. Each may be given once, and not as
// "-". Without `plots_available` (a build without plots) --plots is a usage error.
std::variant<OutputOptions, UsageError> TakeOutputOptions(std::vector<std::string>& arguments,
                                                          bool plots_available);

}  // namespace kelmarin
