#pragma once

#include <string>
#include <string_view>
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
// as given, like the settings the user types into the desktop program.
BatchCommand ParseCommandLine(const std::vector<std::string>& arguments);

extern const char* const BatchUsage;

// Whether the analysis option `name` (such as "--vi") takes a value, given after "=" or as the
// next argument.
bool OptionTakesValue(std::string_view name);

}  // namespace kelmarin
