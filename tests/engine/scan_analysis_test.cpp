// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_analysis.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::MeasurementCases;
using test_support::PeakScan;
using test_support::RunFixture;
using test_support::SampleBytes;
using test_support::ScanFile;
using test_support::Sweep;

// The summary line the analysis stands for, with `statistics` (18 characters) before the status.
std::string ReportedLine(const ScanAnalysis& analysis, const std::string& statistics) {
    const ScanHeader& header = analysis.Header;
    return header.FileLabel + "   " + header.Date + "   " + header.Time + "   " + header.Aux1 +
           "   " + header.Aux2 + "   " + FormatFixed3(RoundUp4(analysis.Minimum.Potential)) +
           "   " + FormatFixed3(RoundUp4(analysis.Maximum.Potential)) + "   " +
           FormatFixed3(RoundUp4(analysis.Peak.PeakHeight)) + "   " + statistics + analysis.Status +
           "\r\n";
}

// A chosen slot inside the scan holds the marked potential and smoothed current; no choice marks
// the end marker's current. The peak height is the difference of the two marked currents.
void ExpectChosenSlots(const ScanAnalysis& analysis) {
    // Both points go through the same checks, so a scan where only one of them was found is
    // covered too.
    for (const PointChoice& point : {analysis.Maximum, analysis.Minimum}) {
        // Tested before the index is turned into a slot number, because this value stands for no
        // slot and must not reach the arrays.
        if (point.Index == NoChoiceIndex) {
            EXPECT_EQ(point.Current, EndMarker);
        } else {
            const auto slot = static_cast<std::size_t>(point.Index);
            // The point keeps its values in float precision while the arrays hold doubles. The
            // slot's value is narrowed the same way first; otherwise a potential such as 0.1,
            // which differs between the two types, would fail an exact comparison.
            EXPECT_EQ(point.Potential, static_cast<float>(analysis.Potential.at(slot)));
            EXPECT_EQ(point.Current, static_cast<float>(analysis.SmoothedCurrent.at(slot)));
        }
    }
    // The cast makes the subtraction run in double, as the expected height must not be rounded to
    // float before it is compared.
    EXPECT_EQ(analysis.Peak.PeakHeight,
              static_cast<double>(analysis.Maximum.Current) - analysis.Minimum.Current);
}

// Each call gets a fresh engine state, so nothing from an earlier file or from the run can leak
// into the result. The state is gone when this returns, and callers work with the returned value
// alone.
ScanAnalysis Analyse(const std::string& path, const AnalysisSettings& settings) {
    const auto state = std::make_unique<EngineState>();
    return AnalyseScanFile(path, settings, ".", *state);
}

// The chosen points of the analysis equal the potentials, O2 value and status that the summary
// report writes for the same file, and sit where the case says; a chosen slot inside the scan
// holds the marked potential and smoothed current.
TEST(ScanAnalysis, ChosenPointsAreTheOnesTheSummaryReports) {
    for (const auto& c : MeasurementCases()) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        Prepare(run, c);
        ASSERT_TRUE(run.Run().Succeeded());

        // The analysis reads the file the run has just read, with the same settings, so any
        // difference between the two comes from the code and not from the input.
        const ScanAnalysis analysis = Analyse(run.dir.str() + "/scan.txt", run.settings);
        // These two stop the case on failure, since the indexes and status below mean nothing for
        // a file that was not analysed.
        ASSERT_TRUE(analysis.IsScan);
        ASSERT_EQ(analysis.FailedSetting, ScanAnalysis::Setting::None);
        EXPECT_TRUE(analysis.Measured);
        EXPECT_EQ(analysis.Status, c.status);
        EXPECT_EQ(analysis.Maximum.Index, c.maximum.index);
        EXPECT_EQ(analysis.Maximum.FromFallingStep, c.maximum.from_falling_step);
        EXPECT_EQ(analysis.Minimum.Index, c.minimum.index);
        EXPECT_EQ(analysis.Minimum.FromFallingStep, c.minimum.from_falling_step);

        // The whole body is compared, so the run must have written exactly one line. A single scan
        // does not complete a sample here, hence the 18 spaces where statistics would stand.
        EXPECT_EQ(run.SummaryBody(), ReportedLine(analysis, std::string(18, ' ')));
        ExpectChosenSlots(analysis);
    }
}

// The nine sample scans in one run, with the default smoothing: the analysis of each file alone
// gives the line the run wrote for it.
TEST(ScanAnalysis, SampleScansAgreeWithTheSummary) {
    RunFixture run;
    run.settings.SmoothingText = "9";
    // The order matters twice: line i of the summary is matched with name i, and each group of
    // three consecutive files forms one sample.
    const std::vector<std::string> names = {"st01_r1.txt", "st01_r2.txt", "st01_r3.txt",
                                            "st02_r1.txt", "st02_r2.txt", "st02_r3.txt",
                                            "st03_r1.txt", "st03_r2.txt", "st03_r3.txt"};
    for (const std::string& name : names) run.Add(name, SampleBytes(name));
    ASSERT_TRUE(run.Run().Succeeded());
    std::istringstream lines(run.SummaryBody());
    // The plot report has one line per sample, not per file, so this stream advances only once for
    // every three lines taken from the summary.
    std::istringstream plot_lines(run.Plot());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        // The sample's last scan carries the statistics of its plot line.
        std::string statistics(18, ' ');
        // True for i = 2, 5 and 8, the third replicate of each sample.
        if (i % 3 == 2) {
            // Time and aux1 are read only to step over them; the three numbers after them are what
            // the summary repeats.
            std::string time, aux1, average, deviation, error;
            std::getline(plot_lines, time, '\t');
            std::getline(plot_lines, aux1, '\t');
            std::getline(plot_lines, average, '\t');
            std::getline(plot_lines, deviation, '\t');
            // The last field ends at the carriage return, not at a tab. The line feed left behind
            // is skipped next, or it would become the start of the following line's time.
            std::getline(plot_lines, error, '\r');
            plot_lines.ignore(1);
            // Each number is followed by a space, the last one too, because ReportedLine puts the
            // status directly after this text.
            statistics = average + " " + deviation + " " + error + " ";
        }
        const ScanAnalysis analysis = Analyse(run.dir.str() + "/" + names[i], run.settings);
        ASSERT_TRUE(analysis.IsScan);
        EXPECT_EQ(analysis.Potential.size(), 1701u);
        // getline removed the line feed but left the carriage return, so only the line feed is put
        // back before comparing.
        EXPECT_EQ(line + "\n", ReportedLine(analysis, statistics));
        ExpectChosenSlots(analysis);
    }
}

TEST(ScanAnalysis, WindowsOfTheDefaultSettings) {
    RunFixture run;
    run.Add("scan.txt", PeakScan("S1", 20.0));
    const ScanAnalysis analysis = Analyse(run.dir.str() + "/scan.txt", run.settings);
    EXPECT_EQ(analysis.Vi, 0.17f);
    EXPECT_EQ(analysis.Vf, 0.66f);
    // Each window reaches 0.15 to either side of its potential: 0.17 gives 0.02 to 0.32, and 0.66
    // gives 0.51 to 0.81. The long digits are the exact values of the stored floats. For example,
    // 0.66f less 0.15 lands on 0.51000005, which is not the float nearest to 0.51, so a change in
    // the order of rounding shows here.
    EXPECT_EQ(static_cast<double>(analysis.ViWindow.Lower), 0.020000001415610313);
    EXPECT_EQ(static_cast<double>(analysis.ViWindow.Upper), 0.3199999928474426);
    EXPECT_EQ(static_cast<double>(analysis.VfWindow.Lower), 0.5100000500679016);
    EXPECT_EQ(static_cast<double>(analysis.VfWindow.Upper), 0.8100000023841858);
}

// The stored points as the run holds them: potentials with their sign inverted, and the smoothed
// current's tail of h points left at zero.
TEST(ScanAnalysis, StoredPointsAreTheScansPoints) {
    RunFixture run;
    ScanFile scan;
    scan.WithPoints({0.1, 0.2, 0.3, 0.4, 0.5}, {3.0, 6.0, 9.0, 3.0, 7.5});
    run.Add("scan.txt", scan);
    run.settings.SmoothingText = "1";
    const ScanAnalysis analysis = Analyse(run.dir.str() + "/scan.txt", run.settings);
    EXPECT_EQ(analysis.Potential, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5}));
    EXPECT_EQ(analysis.Current, (std::vector<double>{3.0, 6.0, 9.0, 3.0, 7.5}));
    // With a half-width of 1 an inner slot is the mean of itself and its two neighbours: (3 + 6 +
    // 9) / 3 = 6, (6 + 9 + 3) / 3 = 6 and (9 + 3 + 7.5) / 3 = 6.5. The first slot has no left
    // neighbour and keeps its own 3, while the last stays zero.
    EXPECT_EQ(analysis.SmoothedCurrent, (std::vector<double>{3.0, 6.0, 6.0, 6.5, 0.0}));
    EXPECT_EQ(analysis.HalfWidth, 1);
    EXPECT_EQ(analysis.Header.FileLabel, "S1");
    EXPECT_EQ(analysis.Header.Time, "10:15:30 AM");
    EXPECT_EQ(analysis.Header.Aux1, "St01");
    EXPECT_EQ(analysis.Header.Aux2, "0.5");
}

// The three settings are given as text, as a user would type them, together with the one that must
// be blamed and the exact message.
struct SettingCase {
    std::string name;
    std::string smoothing;
    std::string vi;
    std::string vf;
    bool oxygen;
    ScanAnalysis::Setting failed;
    std::string failure;
    // The steps before the failing one were taken: the smoothed current is there.
    bool smoothed;
};

TEST(ScanAnalysis, SettingThatDoesNotConvertIsNamed) {
    using Setting = ScanAnalysis::Setting;
    // Settings are converted in the order smoothing, Vi, Vf, and the first that fails ends the
    // analysis. Rows with two bad texts pin that order: only the earlier one is named. With oxygen
    // off, Vi and Vf may hold anything, but smoothing still takes place.
    const std::vector<SettingCase> cases = {
        {"smoothing not an integer", "abc", "0.17", "0.66", true, Setting::Smoothing,
         "'abc' is not a valid integer value", false},
        {"negative smoothing", "-2", "0.17", "0.66", true, Setting::Smoothing,
         "The smoothing half-width '-2' is negative; it must be 0 or more.", false},
        {"Vi not a number", "0", "x", "0.66", true, Setting::Vi,
         "'x' is not a valid floating point value", true},
        {"Vf with a decimal comma", "0", "0.17", "0,66", true, Setting::Vf,
         "'0,66' is not a valid floating point value", true},
        {"Vi is read before Vf", "0", "", "y", true, Setting::Vi,
         "'' is not a valid floating point value", true},
        {"smoothing before Vi", "", "x", "0.66", true, Setting::Smoothing,
         "'' is not a valid integer value", false},
        {"without oxygen Vi and Vf are not read", "0", "x", "y", false, Setting::None, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.Add("scan.txt", PeakScan("S1", 20.0));
        run.settings.SmoothingText = c.smoothing;
        run.settings.ViText = c.vi;
        run.settings.VfText = c.vf;
        run.settings.OxygenChecked = c.oxygen;
        const ScanAnalysis analysis = Analyse(run.dir.str() + "/scan.txt", run.settings);
        // A bad setting is not a bad file: the scan is still recognised, and its header and points
        // can be shown beside the message.
        EXPECT_TRUE(analysis.IsScan);
        EXPECT_EQ(analysis.FailedSetting, c.failed);
        EXPECT_EQ(analysis.Failure, c.failure);
        // The points are stored before any setting is converted, so all 21 are there even when
        // smoothing fails.
        EXPECT_EQ(analysis.Potential.size(), 21u);
        EXPECT_EQ(analysis.SmoothedCurrent.size(), c.smoothed ? 21u : 0u);
        // This holds for the row without a failure as well, because oxygen is off there.
        EXPECT_FALSE(analysis.Measured);
    }
}

// Without the oxygen setting the run measures nothing and reports the unmeasured peak: the
// analysis says so and shows what the report shows.
TEST(ScanAnalysis, WithoutOxygenNothingIsMeasured) {
    RunFixture run;
    run.settings.OxygenChecked = false;
    run.Add("scan.txt", PeakScan("S1", 20.0));
    ASSERT_TRUE(run.Run().Succeeded());
    const ScanAnalysis analysis = Analyse(run.dir.str() + "/scan.txt", run.settings);
    EXPECT_FALSE(analysis.Measured);
    // With neither point chosen, the status names both potentials.
    EXPECT_EQ(analysis.Status, "-Vf-Vi");
    EXPECT_EQ(analysis.Peak.PeakHeight, 0.0);
    EXPECT_EQ(run.SummaryBody(), ReportedLine(analysis, std::string(18, ' ')));
}

TEST(ScanAnalysis, FileThatIsNotAScan) {
    struct Case {
        std::string name;
        // Called with the case's own fixture, so that a row can create its file in that directory,
        // or leave it absent, and return the path to analyse.
        std::function<std::string(const RunFixture&)> path;
        // Empty when the file could be read but is not a scan. That keeps "wrong content" apart
        // from "could not be read", which carries a reason.
        std::string problem;
    };
    // The lower-case row takes a valid scan and changes only its first three characters, which
    // shows that the opening word is matched with regard to case.
    const std::vector<Case> cases = {
        {"notes", [](const RunFixture& run) { return run.dir.Write("notes.txt", "Lab notes\n"); },
         ""},
        {"first word in lower case",
         [](const RunFixture& run) {
             ScanFile scan;
             std::string text = scan.Text();
             text.replace(0, 3, "ais");
             return run.dir.Write("lower.txt", text);
         },
         ""},
        {"missing", [](const RunFixture& run) { return run.dir.str() + "/missing.txt"; },
         "No such file or directory"},
        {"a directory", [](const RunFixture& run) { return run.dir.str(); }, "it is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        // One state serves both calls here, unlike in Analyse, because the test is about what the
        // first call leaves behind.
        const auto state = std::make_unique<EngineState>();
        // A scan read before leaves its header in the state; the analysis does not show it.
        AnalyseScanFile(run.dir.Write("scan.txt", PeakScan("S1", 20.0).Text()), run.settings, ".",
                        *state);
        const ScanAnalysis analysis = AnalyseScanFile(c.path(run), run.settings, ".", *state);
        EXPECT_FALSE(analysis.IsScan);
        EXPECT_EQ(analysis.ReadProblem, c.problem);
        // The earlier scan's label was S1; an empty label and no points show that the result was
        // not filled from the old state.
        EXPECT_EQ(analysis.Header.FileLabel, "");
        EXPECT_TRUE(analysis.Potential.empty());
        EXPECT_FALSE(analysis.Measured);
    }
}

// What a run's sink sees of each scan file is what the analysis of that file alone gives.
TEST(ScanAnalysis, DescriptionDuringARunEqualsTheAnalysis) {
    RunFixture run;
    run.settings.SmoothingText = "2";
    run.Add("a.txt", PeakScan("S1", 20.0));
    run.Add("b.txt", "not a scan");
    // The value is the point's own number, with a spike of 1000 at point 60, so neighbouring slots
    // differ and a shift by one slot would be noticed.
    run.Add("c.txt", Sweep("S3", [](int i) { return i == 60 ? 1000.0 : i; }));
    // The describer must share the state and settings given to RunBatch, as it builds each
    // analysis from them while the run is under way. RunBatch is called directly so that this sink
    // receives the records.
    test_support::ScanDescriber sink(*run.state, run.settings);
    ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
    // Three files go in but b.txt is not a scan, so two descriptions are expected. Checking this
    // first keeps the indexing below in range.
    ASSERT_EQ(sink.described.size(), 2u);
    const std::string names[] = {"a.txt", "c.txt"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(sink.described[i].name, names[i]);
        const ScanAnalysis& described = sink.described[i].analysis;
        // This side starts from a fresh state, while the run had already been through a.txt and
        // b.txt when it reached c.txt. Anything carried over from them would show as a difference.
        const ScanAnalysis analysed = Analyse(run.dir.str() + "/" + names[i], run.settings);
        EXPECT_EQ(described.Header.FileLabel, analysed.Header.FileLabel);
        // The arrays are compared exactly, without a tolerance, since both sides must come from
        // the same calculation on the same bytes.
        EXPECT_EQ(described.Potential, analysed.Potential);
        EXPECT_EQ(described.Current, analysed.Current);
        EXPECT_EQ(described.SmoothedCurrent, analysed.SmoothedCurrent);
        EXPECT_EQ(described.HalfWidth, analysed.HalfWidth);
        EXPECT_EQ(described.Measured, analysed.Measured);
        EXPECT_EQ(described.Vi, analysed.Vi);
        EXPECT_EQ(described.Vf, analysed.Vf);
        EXPECT_EQ(described.VfWindow.Upper, analysed.VfWindow.Upper);
        EXPECT_EQ(described.Maximum.Index, analysed.Maximum.Index);
        EXPECT_EQ(described.Minimum.Index, analysed.Minimum.Index);
        EXPECT_EQ(described.Peak.PeakHeight, analysed.Peak.PeakHeight);
        EXPECT_EQ(described.Status, analysed.Status);
    }
}

}  // namespace
}  // namespace kelmarin
