// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/setting_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmarin {
namespace {

TEST(SettingFailure, ConversionErrorNamesItsOption) {
    struct Case {
        std::string name;
        AnalysisSettings settings;
        std::string failure;
        std::string said;
    };
    const auto with = [](std::string AnalysisSettings::*field, std::string text) {
        AnalysisSettings settings;
        settings.*field = std::move(text);
        return settings;
    };
    AnalysisSettings alike = with(&AnalysisSettings::SmoothingText, "x");
    alike.OmitText = "x";
    const std::vector<Case> cases = {
        {"smoothing", with(&AnalysisSettings::SmoothingText, "x"),
         "'x' is not a valid integer value", "--smoothing: 'x' is not a valid integer value"},
        {"replicates", with(&AnalysisSettings::ReplicatesText, "3a"),
         "'3a' is not a valid integer value", "--replicates: '3a' is not a valid integer value"},
        {"vf", with(&AnalysisSettings::VfText, "0,66"),
         "'0,66' is not a valid floating point value",
         "--vf: '0,66' is not a valid floating point value"},
        // The run converts the omit count before the smoothing: that is where it stopped.
        {"two texts alike", alike, "'x' is not a valid integer value",
         "--omit: 'x' is not a valid integer value"},
        {"not a conversion", AnalysisSettings{},
         "The number of scans to omit is -1; it must not be negative.",
         "The number of scans to omit is -1; it must not be negative."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureNamingOption(c.failure, c.settings, "."), c.said);
    }
}

}  // namespace
}  // namespace kelmarin
