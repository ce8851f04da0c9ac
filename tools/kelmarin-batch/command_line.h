// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch tool's command line read into a run's settings, or a request for help or the
// version, or a usage error.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/analysis_settings.h"
#include "tools/kelmarin-batch/name_list.h"

namespace kelmarin {

struct HelpRequest {};
struct VersionRequest {};

struct UsageError {
    std::string message;
};

// A run: its settings with the names given as arguments, where more names come from, and how
// the tool shows its progress.
struct BatchRequest {
    AnalysisSettings settings;
    std::optional<NameListOption> name_list;
    bool quiet = false;
    // --jobs: the threads that analyse the files; without it, the cores the process may use.
    std::optional<int> jobs;
};

using BatchCommand = std::variant<BatchRequest, HelpRequest, VersionRequest, UsageError>;

// Reads the batch tool's arguments (without the program name). Texts are taken byte for byte
// as given, like the settings the user types into the desktop program; a setting not given
// keeps its text in `defaults`. A --baseline's window potentials are checked as the run will read
// them, with `decimal_separator`.
BatchCommand ParseCommandLine(const std::vector<std::string>& arguments,
                              AnalysisSettings defaults = {},
                              std::string_view decimal_separator = ".");

extern const char* const BatchUsage;

// Whether the analysis option `name` (such as "--vi") takes a value, given after "=" or as the
// next argument.
bool OptionTakesValue(std::string_view name);

}  // namespace kelmarin
