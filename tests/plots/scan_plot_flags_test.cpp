// SPDX-License-Identifier: GPL-3.0-or-later
// The scan plot's heading of flags: in words, the file's and the measurement's, one line per
// flagged analyte when several are measured; the same whether the plot analyses the file itself
// or describes the scan a run has just measured (as the batch tool's pictures do).
#include <memory>
#include <string>
#include <vector>

#include "plots/scan_plot.h"
#include "tests/plots/plot_parts.h"
#include "tests/plots/two_peak_scan.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::ItemText;
using test_support::PeakScan;
using test_support::RunFixture;
using test_support::ScanFile;
using test_support::SecondVf;
using test_support::SecondVi;
using test_support::TwoPeakScan;

std::string Meanings(QualityFlags flags) {
    return FlagMeanings(flags);
}

// A heading too long for one line goes on after a ";", or after the ":" of its lead, on the next.
std::string Unwrapped(std::string text) {
    for (std::size_t at; (at = text.find(";\n")) != std::string::npos;) text.replace(at, 2, "; ");
    for (std::size_t at; (at = text.find(":\n")) != std::string::npos;) text.replace(at, 2, ": ");
    return text;
}

struct FlagCase {
    const char* name;
    ScanFile scan;
    std::string smoothing;
    bool second_analyte;
    std::string heading;
    std::string second_name = "HS-";
};

// With half-width 0 PeakScan measures its height; a height below 0 is flagged. A half-width
// past half the scan's points (PeakScan has 21, TwoPeakScan 41) flags the file, and smooths
// every falling step away: no point is chosen and the placeholder gives a height below 0. From
// half the points on, the windows read the zeros the smoothing leaves, and the point a fallback
// chooses lies among them, on its window's edge.
std::vector<FlagCase> FlagCases() {
    using enum QualityFlag;
    const std::string negative = Meanings({NegativeHeight});
    const std::string wide = Meanings({WideSmoothing});
    const std::string zeros_read = Meanings({WindowPastData, UnsmoothedPoint, EdgeExtremum});
    const std::string smoothed_away =
        Meanings({ViNoFallingStep, VfNoFallingStep, NoPointChosen, NegativeHeight}) + "; " +
        zeros_read;
    return {
        {"nothing flagged", PeakScan("S", 9.0), "0", false, ""},
        {"negative height", PeakScan("S", -3.0), "0", false, "Flags: " + negative},
        {"several analytes, one flagged", TwoPeakScan("S", -3.0, 5.0), "0", true,
         "Flags of O2: " + negative},
        {"several analytes, none flagged", TwoPeakScan("S", 9.0, 5.0), "0", true, ""},
        {"half of the points, not past them", PeakScan("S", 9.0), "10", false,
         "Flags: " + smoothed_away},
        {"the file's and the measurement's together", PeakScan("S", 9.0), "11", false,
         "Flags: " + smoothed_away + "; " + wide},
        {"the file's said once among several analytes", TwoPeakScan("S", 9.0, 5.0), "21", true,
         "Flags of the file: " + wide + "\nFlags of O2: " + smoothed_away +
             "\nFlags of HS-: " + Meanings({ViNoFallingStep, VfNoFallingStep}) + "; " + zeros_read},
        // Cut, so that a heading line stays within the plot whatever the name.
        {"a long name cut", TwoPeakScan("S", 9.0, 5.0), "21", true,
         "Flags of the file: " + wide + "\nFlags of O2: " + smoothed_away + "\nFlags of " +
             std::string(60, 'x') + "\u2026: " + Meanings({ViNoFallingStep, VfNoFallingStep}) +
             "; " + zeros_read,
         std::string(120000, 'x')},
    };
}

TEST(ScanPlotFlags, InTheHeading) {
    for (const FlagCase& c : FlagCases()) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.settings.SmoothingText = c.smoothing;
        if (c.second_analyte)
            run.settings.OtherPeaks = {{true, c.second_name, SecondVi, SecondVf, {}, {}}};
        run.Add("scan.txt", c.scan);

        const auto state = std::make_unique<EngineState>();
        ScanPlot analysed;
        analysed.ShowAnalysis(
            AnalyseScanFile(run.dir.str() + "/scan.txt", run.settings, ".", *state));
        // The whole heading, as the description reads it out: the plot shows as many of its
        // lines as its height has room for.
        EXPECT_TRUE(Unwrapped(analysed.accessibleDescription().toStdString()).ends_with(c.heading))
            << analysed.accessibleDescription().toStdString();
        if (c.heading.empty()) {
            EXPECT_EQ(ItemText(analysed, "flags"), "");
        }
        for (const std::string& line : test_support::Lines(ItemText(analysed, "flags")))
            EXPECT_LE(line.size(), 100u) << line;

        test_support::ScanDescriber sink(*run.state, run.settings);
        ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
        ASSERT_EQ(sink.described.size(), 1u);
        ScanPlot described;
        described.ShowAnalysis(sink.described.front().analysis);
        EXPECT_EQ(ItemText(described, "flags"), ItemText(analysed, "flags"));
        if (!c.heading.empty()) {
            EXPECT_TRUE(
                Unwrapped(described.accessibleDescription().toStdString()).ends_with(c.heading))
                << described.accessibleDescription().toStdString();
        }
    }
}

// A plot shown again for a file without flags drops the heading of the one before.
TEST(ScanPlotFlags, ClearedForTheNextFile) {
    RunFixture run;
    run.settings.SmoothingText = "0";
    run.Add("flagged.txt", PeakScan("S", -3.0));
    run.Add("clean.txt", PeakScan("S", 9.0));
    const auto state = std::make_unique<EngineState>();
    ScanPlot plot;
    plot.ShowAnalysis(AnalyseScanFile(run.dir.str() + "/flagged.txt", run.settings, ".", *state));
    ASSERT_FALSE(ItemText(plot, "flags").empty());
    plot.ShowAnalysis(AnalyseScanFile(run.dir.str() + "/clean.txt", run.settings, ".", *state));
    EXPECT_EQ(ItemText(plot, "flags"), "");
}

}  // namespace
}  // namespace kelmarin
