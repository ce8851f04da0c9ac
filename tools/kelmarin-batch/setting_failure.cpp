// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/setting_failure.h"

#include "engine/number_text.h"

namespace kelmarin {
namespace {

// What converting `text` says, or nothing when it converts.
std::string ConversionMessage(bool integer, const std::string& text,
                              std::string_view decimal_separator) {
    try {
        if (integer) {
            StrToInt(text);
        } else {
            StrToFloat(text, decimal_separator);
        }
    } catch (const ConversionError& error) {
        return error.what();
    }
    return {};
}

}  // namespace

// In the order the run converts them, so that of two texts alike the one it stopped at is
// named.
std::string FailureNamingOption(const std::string& failure, const AnalysisSettings& settings,
                                std::string_view decimal_separator) {
    struct Setting {
        const char* option;
        const std::string& text;
        bool integer;
    };
    const Setting order[] = {
        {"--replicates", settings.ReplicatesText, true},
        {"--omit", settings.OmitText, true},
        {"--smoothing", settings.SmoothingText, true},
        {"--vi", settings.ViText, false},
        {"--vf", settings.VfText, false},
    };
    for (const Setting& setting : order) {
        if (ConversionMessage(setting.integer, setting.text, decimal_separator) == failure)
            return std::string(setting.option) + ": " + failure;
    }
    return failure;
}

}  // namespace kelmarin
