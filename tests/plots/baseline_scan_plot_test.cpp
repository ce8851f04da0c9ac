// SPDX-License-Identifier: GPL-3.0-or-later
// The scan plot of an analyte measured above a baseline: the baseline dashed across its windows
// and the peak region, the area between it and the current filled, the height above it marked
// at the peak and labelled; and what it says when no baseline could be fitted.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "plots/profile_data.h"
#include "plots/scan_plot.h"
#include "tests/plots/plot_parts.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::CurvePoints;
using test_support::Find;
using test_support::GraphPoints;
using test_support::Has;
using test_support::ItemText;
using test_support::RunFixture;
using test_support::ScanFile;

double Background(double e) {
    return 2.0 + 5.0 * e;
}

// 10 mV steps from 0 to 1.2 V: a triangle 10 nA high and 0.1 V wide at 0.6 V on a sloping line,
// whose height above a line through the windows is 10 nA exactly.
ScanFile TriangleOnALine() {
    std::vector<double> potentials;
    std::vector<double> currents;
    for (int k = 0; k <= 120; ++k) {
        const double e = k / 100.0;
        potentials.push_back(e);
        currents.push_back(Background(e) + std::max(0.0, 10.0 * (1.0 - std::abs(e - 0.6) / 0.05)));
    }
    ScanFile scan;
    scan.label = "T1";
    return scan.WithPoints(potentials, currents);
}

ScanAnalysis Analyse(const RunFixture& run) {
    const auto state = std::make_unique<EngineState>();
    return AnalyseScanFile(run.dir.str() + "/scan.txt", run.settings, ".", *state);
}

struct Case {
    const char* name;
    BaselineTexts baseline;
    const char* label;
    bool drawn;
};

TEST(BaselineScanPlot, TheBaselineAndTheHeightAboveItAreDrawn) {
    const std::vector<Case> cases = {
        {"a line through both windows",
         {"linear", "0.195", "0.405", "0.795", "1.005"},
         "HS- 10.000 nA above its linear baseline (4.500 \u00b5M)",
         true},
        {"a window past the scan's end",
         {"linear", "0.195", "0.405", "1.5", "1.6"},
         "HS- no linear baseline fitted",
         false},
    };
    ScanPlot plot;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.dir.Write("scan.txt", TriangleOnALine().Text());
        run.settings.SmoothingText = "0";
        run.settings.OxygenChecked = false;
        run.settings.PeakSmoothing.Method = "none";
        run.settings.OtherPeaks = {{true, "HS-", "0.3", "0.5", {"2", "1"}, c.baseline}};
        plot.ShowAnalysis(Analyse(run));
        EXPECT_EQ(ItemText(plot, "baseline label HS-"), c.label);
        // The max-minus-min label keeps its nA and leaves the concentration to the baseline's.
        EXPECT_EQ(ItemText(plot, "peak label HS-").find("\u00b5M"), std::string::npos);
        ASSERT_EQ(Has<QCPCurve>(plot, "baseline HS-"), c.drawn);
        if (!c.drawn) continue;
        const auto baseline = CurvePoints(Find<QCPCurve>(plot, "baseline HS-"));
        ASSERT_FALSE(baseline.empty());
        EXPECT_NEAR(baseline.front().first, 0.2, 1e-9);
        EXPECT_NEAR(baseline.back().first, 1.0, 1e-9);
        // The file holds currents to a few parts in a million.
        for (const auto& [e, current] : baseline) EXPECT_NEAR(current, Background(e), 1e-4) << e;
        // The area lies between the windows (bounds between the points, so that no point sits
        // on one): 0.41 to 0.79 V, over the baseline.
        const auto area = GraphPoints(Find<QCPGraph>(plot, "peak area HS-"));
        ASSERT_EQ(area.size(), 39u);
        EXPECT_NEAR(area.front().first, 0.41, 1e-9);
        EXPECT_NEAR(area.back().first, 0.79, 1e-9);
        const auto* area_graph = Find<QCPGraph>(plot, "peak area HS-");
        EXPECT_EQ(area_graph->channelFillGraph(), Find<QCPGraph>(plot, "baseline under peak HS-"));
        const auto* height = Find<QCPItemLine>(plot, "height above baseline HS-");
        ASSERT_NE(height, nullptr);
        EXPECT_NEAR(height->start->coords().x(), 0.6, 1e-9);
        EXPECT_NEAR(height->start->coords().y(), Background(0.6), 1e-4);
        EXPECT_NEAR(height->end->coords().y(), Background(0.6) + 10.0, 1e-4);
    }
}

// An analyte measured above a baseline is profiled by the height above it, or by the
// concentration that height gives; one without keeps its height or concentration.
TEST(BaselineProfile, TheHeightAboveTheBaselineIsProfiled) {
    struct ProfileCase {
        const char* name;
        bool baseline;
        bool calibrated;
        std::size_t quantity;
    };
    const std::vector<ProfileCase> cases = {
        {"above a baseline", true, false, PeakHeightQuantity},
        {"above a baseline, calibrated", true, true, ConcentrationQuantity},
        {"no baseline", false, false, HeightQuantity},
        {"no baseline, calibrated", false, true, ConcentrationQuantity},
    };
    const QuantityList& quantities = *BaselineQuantities();
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Analyte analyte;
        analyte.Name = "Mn";
        if (c.baseline)
            analyte.Baseline =
                BaselineSetting{BaselineMethod::Exponential, {1.2f, 1.3f}, {1.6f, 1.7f}};
        if (c.calibrated) analyte.Calibrated = Calibration{2.0, 0.0};
        EXPECT_EQ(ProfiledQuantity(quantities, analyte), c.quantity);
    }
    EXPECT_EQ(quantities[PeakHeightQuantity].Column(), "peak_height_nA");
}

}  // namespace
}  // namespace kelmarin
