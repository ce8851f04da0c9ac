// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/setting_failure.h"

namespace kelmarin {
namespace {

// Puts the matching command line option before a run's failure text when the outcome names an
// unconverted setting, and otherwise returns the text unchanged.
const char* OptionOf(SettingName setting) {
    switch (setting) {
        case SettingName::Replicates:
            return "--replicates";
        case SettingName::Omit:
            return "--omit";
        case SettingName::Smoothing:
            return "--smoothing";
        case SettingName::Vi:
            return "--vi";
        case SettingName::Vf:
            return "--vf";
    }
    // Reached only by a value that matches none of the cases.
    return "";
}

}  // namespace

std::string FailureNamingOption(const RunOutcome& outcome) {
    if (!outcome.unconverted_setting) return outcome.failure;
    return std::string(OptionOf(*outcome.unconverted_setting)) + ": " + outcome.failure;
}

}  // namespace kelmarin
