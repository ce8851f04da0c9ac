// SPDX-License-Identifier: GPL-3.0-or-later
// A sink of a run sees every analyte of a scan file as the run measured it: the same peaks as
// the file analysed again on its own with the same settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "engine/peaks_table.h"
#include "engine/scan_analysis.h"
#include "tests/support/analyte_run.h"
#include "tests/support/analyte_scans.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/peak_text.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::AnalyteRunFiles;
using test_support::MeasurementCase;
using test_support::RunFixture;
using test_support::SecondRow;
using test_support::ValueText;
using PeakTexts = std::vector<std::string>;

// The word "step" keeps apart two choices of the same slot, one reached by a falling step and one
// not, which index, potential and current alone would show as equal.
std::string PointText(const PointChoice& point) {
    return std::to_string(point.Index) + (point.FromFallingStep ? " step " : " ") +
           ExactNumber(point.Potential) + " V " + ExactNumber(point.Current) + " nA";
}

std::string WindowText(const PotentialWindow& window) {
    return ExactNumber(window.Lower) + ".." + ExactNumber(window.Upper);
}

// Every field of each analyte's peak, its flags among them, in the analysis's order.
PeakTexts Texts(const ScanAnalysis& analysis) {
    // One string per analyte, so the vector's size is the analyte count that the test checks, and
    // a mismatch prints the whole peak in readable form.
    PeakTexts texts;
    for (const AnalytePeak& peak : analysis.Peaks) {
        const Analyte& of = peak.Of;
        // Stays as it is when the analyte holds no calibration, so a missing calibration never
        // compares equal to a slope and zero.
        std::string calibration = "uncalibrated";
        if (of.Calibrated) {
            calibration =
                ExactNumber(of.Calibrated->Slope) + "/" + ExactNumber(of.Calibrated->Zero);
        }
        texts.push_back(of.Name + (of.IsOxygen ? " (oxygen) " : " ") + ExactNumber(of.Vi) + " " +
                        ExactNumber(of.Vf) + " " + calibration + "; " + ValueText(peak.Value) +
                        "; windows " + WindowText(peak.ViWindow) + " " + WindowText(peak.VfWindow) +
                        "; max " + PointText(peak.Maximum) + "; min " + PointText(peak.Minimum) +
                        "; " + peak.Status + "; flags " + FlagCodes(peak.Flags));
    }
    return texts;
}

void AddAnalyteRun(RunFixture& run) {
    test_support::AddFiles(run, AnalyteRunFiles());
}

// The measurement cases' scans and the last-slot scan, in the order given, each file measured
// for every case's windows: each analyte meets every kind of choice, after every other.
void AddMeasurementCases(RunFixture& run, bool reversed) {
    std::vector<MeasurementCase> cases = test_support::MeasurementCases();
    cases.push_back(test_support::LastSlotCase());
    // Files and analyte rows come from the same loop below, so reversing the cases turns round
    // both the order of the scans and the order of the analytes measured on each.
    if (reversed) std::reverse(cases.begin(), cases.end());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::string name = "case" + std::to_string(k);
        run.Add(name + ".txt", cases[k].bytes);
        // Rows are appended, so a case that uses this function must not assign OtherPeaks in its
        // `set`, which runs afterwards and would drop them.
        run.settings.OtherPeaks.push_back({true, name, cases[k].vi, cases[k].vf, {"2", "1"}, {}});
    }
}

// Each case is run as a batch whose sink keeps an analysis per scan, then every file is analysed
// again alone and the two are compared as text. `add` supplies the files, `set` the settings, and
// `scans` and `analytes` the expected counts.
TEST(LastScanPeaks, AsTheFileAnalysedOnItsOwn) {
    struct Case {
        std::string name;
        std::function<void(RunFixture&)> add;
        std::function<void(AnalysisSettings&)> set;
        std::size_t scans;
        std::size_t analytes;
    };
    // The added one is the last-slot case. With n cases in total there are n files and n rows, and
    // oxygen makes n + 1 analytes on each scan.
    const std::size_t case_count = test_support::MeasurementCases().size() + 1;
    const std::vector<Case> cases = {
        {"oxygen and a calibrated analyte, and one without points", AddAnalyteRun,
         [](AnalysisSettings& s) {
             // Three analytes are expected: oxygen, the second row and FeS, which is counted
             // although its windows hold no points.
             s.OxygenCalibration = {"4", ""};
             s.OtherPeaks = {SecondRow("0.5", "1"), {true, "FeS", "5", "6", {}, {}}};
         },
         AnalyteRunFiles().size() - 1, 3},
        {"smoothed, with the other analyte's windows around oxygen's", AddAnalyteRun,
         [](AnalysisSettings& s) {
             s.SmoothingText = "2";
             s.OtherPeaks = {SecondRow(), {true, "FeS", "0.2", "0.6", {"2", "0.5"}, {}}};
         },
         AnalyteRunFiles().size() - 1, 3},
        {"oxygen unticked", AddAnalyteRun,
         [](AnalysisSettings& s) {
             // Without oxygen only the second row is left, hence one analyte.
             s.OxygenChecked = false;
             s.OtherPeaks = {SecondRow("2", "")};
         },
         AnalyteRunFiles().size() - 1, 1},
        {"every measurement case's windows on every case's scan",
         [](RunFixture& run) { AddMeasurementCases(run, false); }, [](AnalysisSettings&) {},
         case_count, case_count + 1},
        {"the same in the reverse order", [](RunFixture& run) { AddMeasurementCases(run, true); },
         [](AnalysisSettings& s) { s.SmoothingText = "1"; }, case_count, case_count + 1},
    };
    for (const int jobs : {1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + ", jobs " + std::to_string(jobs));
            RunFixture run;
            c.add(run);
            run.settings.Jobs = jobs;
            // Runs after `add`, so its assignments win, and before the sink is built, so that the
            // sink and the run are given the same finished settings.
            c.set(run.settings);
            test_support::ScanDescriber sink(*run.state, run.settings);

            ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());

            // Without this count, a sink that described nothing would pass, as the loop below
            // would have no turns.
            ASSERT_EQ(sink.described.size(), c.scans);
            for (const auto& [name, analysis] : sink.described) {
                SCOPED_TRACE(name);
                const PeakTexts described = Texts(analysis);
                // A new state for each file, so nothing left by the batch or by the file before
                // can reach the analysis used as the reference.
                const auto state = std::make_unique<EngineState>();
                const ScanAnalysis alone =
                    AnalyseScanFile(run.dir.str() + "/" + name, run.settings, ".", *state);
                EXPECT_EQ(described, Texts(alone));
                // Equality alone would also hold if both analyses left out the same analyte.
                EXPECT_EQ(described.size(), c.analytes);
            }
        }
    }
}

}  // namespace
}  // namespace kelmarin
