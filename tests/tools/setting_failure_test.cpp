// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/setting_failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

// A run stopped by a setting's text: the option named is the one the run stopped at, found by
// the setting itself, whatever the other texts say.
TEST(SettingFailure, ConversionErrorNamesItsOption) {
    struct Case {
        std::string name;
        std::function<void(AnalysisSettings&)> set;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"smoothing", [](AnalysisSettings& s) { s.SmoothingText = "x"; },
         "--smoothing: 'x' is not a valid integer value"},
        {"replicates", [](AnalysisSettings& s) { s.ReplicatesText = "3a"; },
         "--replicates: '3a' is not a valid integer value"},
        {"vi", [](AnalysisSettings& s) { s.ViText = "v"; },
         "--vi: 'v' is not a valid floating point value"},
        {"vf", [](AnalysisSettings& s) { s.VfText = "0,66"; },
         "--vf: '0,66' is not a valid floating point value"},
        // The run converts the omit count before it smooths: that is where it stopped.
        {"two texts alike",
         [](AnalysisSettings& s) {
             s.SmoothingText = "x";
             s.OmitText = "x";
         },
         "--omit: 'x' is not a valid integer value"},
        // Vi and Vf alike: Vi is taken first.
        {"vi and vf alike",
         [](AnalysisSettings& s) {
             s.ViText = "w";
             s.VfText = "w";
         },
         "--vi: 'w' is not a valid floating point value"},
        {"not a conversion", [](AnalysisSettings& s) { s.OmitText = "-1"; },
         "The number of scans to omit is -1; it must not be negative."},
        {"negative smoothing", [](AnalysisSettings& s) { s.SmoothingText = "-2"; },
         "The smoothing half-width '-2' is negative; it must be 0 or more."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::RunFixture run;
        run.Add("a1.scn", test_support::PeakScan("A1", 9.0));
        c.set(run.settings);
        const RunOutcome outcome = run.Run();
        ASSERT_FALSE(outcome.completed);
        EXPECT_EQ(FailureNamingOption(outcome), c.said);
    }
}

}  // namespace
}  // namespace kelmarin
