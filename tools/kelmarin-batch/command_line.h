#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/analysis_settings.h"

namespace kelmarin {

struct HelpRequest {};

struct UsageError {
    std::string message;
};

using BatchCommand = std::variant<AnalysisSettings, HelpRequest, UsageError>;

// Reads the batch tool's arguments (without the program name). Texts are taken byte for byte
// as given, like the settings the user types into the desktop program; a setting not given
// keeps its text in `defaults`.
BatchCommand ParseCommandLine(const std::vector<std::string>& arguments,
                              AnalysisSettings defaults = {});

extern const char* const BatchUsage;

}  // namespace kelmarin
