// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/batch_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::PeakScan;
using test_support::RunFixture;
using Lines = std::vector<std::string>;

// Runs the batch engine against files in a temporary directory and compares the two reports, the
// result lines sent to the sink and the returned outcome with exact text. Each test fills a
// RunFixture with settings and scan files, calls Run, then reads back what the run left behind.
// The files are taken in the order they were added and grouped into samples by position, so the
// order of the Add calls decides which file completes a sample. PeakLine and HeaderText build the
// expected text, and some expected values rest on the fixture's settings of 3 replicates with the
// first one ignored.
const std::string Blanks18(18, ' ');
// Starts with spaces because the label is joined directly in front of it. The time and St01 appear
// again in the expected plot lines, so the values must change together.
const std::string FirstFields = "   2026-03-14   10:15:30 AM   St01   0.5   ";

// The summary line of a PeakScan file: minimum at 0.20 V, maximum at 0.55 V.
std::string PeakLine(const std::string& label, const std::string& o2, const std::string& tail) {
    // The tail is either Blanks18 or the mean, standard deviation and standard error, each
    // followed by one space. Widths are not padded: "0.000 0.000 0.000 " has 18 characters, but
    // "11.000 1.414 1.000 " has 19.
    return label + FirstFields + "0.200   0.550   " + o2 + "   " + tail + "OK \r\n";
}

// Builds the whole header for an exact comparison, so the run's clock must give 12:00:00. The
// smoothing, replicate and ignore values are fixed in the text, so it only fits runs that use 0, 3
// and 1.
std::string HeaderText(const std::string& directory, bool oxygen) {
    std::string text =
        "Kelmarin Summary Analysis (V 1.01)               12:00:00\r\n"
        "\r\n"
        "\r\n"
        "Data output for:     " +
        directory +
        "\r\n"
        "Input variables for analysis:\r\n"
        "   Moving average window (+/-): 0\r\n"
        "   Number of replicates:   3\r\n"
        "   Ignore first x replicate(s): x = 1\r\n";
    if (oxygen) text += "   Oxygen -  Vi: 0.17   Vf: 0.66\r\n";
    text += "\r\n" + std::string(90, '=') + "\r\n" +
            "File Name      Date       Time      AUX2    Vi      Vf      O2(na)  AVG   SD   SE   "
            "status\r\n" +
            std::string(90, '-') + "\r\n";
    return text;
}

TEST(BatchRun, EmptyListWritesTheHeaderOnly) {
    RunFixture run;
    const RunOutcome outcome = run.Run();
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(run.Summary(), HeaderText(run.dir.str(), true));
    // The plot report is created even when no sample puts a line in it.
    EXPECT_TRUE(std::filesystem::exists(run.dir.path() / PlotReportName));
    EXPECT_EQ(run.Plot(), "");
    EXPECT_EQ(run.sink.lines, (Lines{" ", "Job Complete"}));
}

TEST(BatchRun, CompletedSampleCarriesItsStatisticsAndPlotLine) {
    RunFixture run;
    run.Add("a.txt", PeakScan("S1", 9.0));
    run.Add("b.txt", PeakScan("S2", 10.0));
    run.Add("c.txt", PeakScan("S3", 12.0));
    EXPECT_TRUE(run.Run().Succeeded());
    // Only the third file completes the sample, so only its row has statistics. The first
    // replicate is ignored, leaving 10 and 12: the mean is 11, the standard deviation is the
    // square root of (1 + 1) / 1, or 1.414, and the standard error is 1.414 / sqrt(2) = 1.000.
    EXPECT_EQ(run.SummaryBody(), PeakLine("S1", "9.000", Blanks18) +
                                     PeakLine("S2", "10.000", Blanks18) +
                                     PeakLine("S3", "12.000", "11.000 1.414 1.000 "));
    EXPECT_EQ(run.Plot(), "10:15:30 AM\tSt01\t11.000\t1.414\t1.000\r\n");
    // Result lines drop trailing zeros, unlike the three fixed decimals of the reports.
    EXPECT_EQ(run.sink.lines, (Lines{"S1   9", "S2   10", "S3   12", " ", "Job Complete"}));
}

TEST(BatchRun, EverySampleOfReplicatesIsCompletedInTurn) {
    RunFixture run;
    const double heights[] = {9, 10, 12, 20, 21, 25, 30};
    // Seven files make samples 9, 10, 12 and 20, 21, 25, while 30 starts a third that stays
    // unfinished. With the first of each ignored, the means are 11 and (21 + 25) / 2 = 23.
    for (int i = 0; i < 7; ++i) run.Add("f" + std::to_string(i), PeakScan("S", heights[i]));
    EXPECT_TRUE(run.Run().Succeeded());
    EXPECT_EQ(run.Plot(),
              "10:15:30 AM\tSt01\t11.000\t1.414\t1.000\r\n"
              "10:15:30 AM\tSt01\t23.000\t2.829\t2.000\r\n");
    const std::string body = run.SummaryBody();
    EXPECT_NE(body.find(PeakLine("S", "25.000", "23.000 2.829 2.000 ")), std::string::npos);
    // The leftover file still gets its row, with blanks because its sample never completes.
    EXPECT_TRUE(body.ends_with(PeakLine("S", "30.000", Blanks18)));
}

TEST(BatchRun, FileThatIsNotAScanKeepsItsPlaceInTheSample) {
    struct Case {
        std::string omit;
        std::string statistics;
        std::string plot;
    };
    const std::vector<Case> cases = {
        // Kept positions 2 and 3: only the third file is a scan, too few for statistics.
        {"1", Blanks18, ""},
        // Kept positions 1 and 3: the first and the third file.
        {"0", "10.500 2.121 1.500 ", "10:15:30 AM\tSt01\t10.500\t2.121\t1.500\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("omit " + c.omit);
        RunFixture run;
        // The omit count applies to positions in the sample, not to the scans that could be read.
        // If the unreadable file gave up its place, the third file would not complete the sample.
        run.settings.OmitText = c.omit;
        run.Add("a.txt", PeakScan("S1", 9.0));
        run.Add("b.txt", "Lab notes, not a scan\n");
        run.Add("c.txt", PeakScan("S3", 12.0));
        EXPECT_TRUE(run.Run().Succeeded());
        EXPECT_EQ(run.sink.lines,
                  (Lines{"S1   9", "Not scan data file", "S3   12", " ", "Job Complete"}));
        EXPECT_EQ(run.SummaryBody(),
                  PeakLine("S1", "9.000", Blanks18) + PeakLine("S3", "12.000", c.statistics));
        EXPECT_EQ(run.Plot(), c.plot);
    }
}

TEST(BatchRun, StatisticsNeverUseAnEarlierSamplesReplicates) {
    RunFixture run;
    // With nothing omitted, sample A uses all of 9, 10 and 12, so its second slot really holds a
    // 10 that sample B could pick up.
    run.settings.OmitText = "0";
    run.Add("a1", PeakScan("A1", 9.0));
    run.Add("a2", PeakScan("A2", 10.0));
    run.Add("a3", PeakScan("A3", 12.0));
    run.Add("b1", PeakScan("B1", 20.0));
    run.Add("b2", "not a scan");
    run.Add("b3", PeakScan("B3", 30.0));
    EXPECT_TRUE(run.Run().Succeeded());
    // Sample B holds 20 and 30 alone: an earlier sample's 10 in its second slot would make
    // the mean 20.
    EXPECT_EQ(run.Plot(),
              "10:15:30 AM\tSt01\t10.333\t1.528\t0.882\r\n"
              "10:15:30 AM\tSt01\t25.000\t7.071\t5.000\r\n");
}

// Two usable values are present, yet no statistics appear: they belong to the row of the file that
// completes the sample, and a file that is not a scan gets no row.
TEST(BatchRun, SampleCompletedByAFileThatIsNotAScanHasNoStatistics) {
    RunFixture run;
    run.settings.OmitText = "0";
    run.Add("a", PeakScan("A", 9.0));
    run.Add("b", PeakScan("B", 10.0));
    run.Add("c", "not a scan");
    EXPECT_TRUE(run.Run().Succeeded());
    EXPECT_EQ(run.SummaryBody(),
              PeakLine("A", "9.000", Blanks18) + PeakLine("B", "10.000", Blanks18));
    EXPECT_EQ(run.Plot(), "");
}

TEST(BatchRun, WithoutOxygenEveryFileShowsTheNeverMeasuredState) {
    RunFixture run;
    run.Add("a", PeakScan("A", 9.0));
    run.Add("b", PeakScan("B", 10.0));
    run.Add("c", PeakScan("C", 12.0));
    ASSERT_TRUE(run.Run().Succeeded());

    // The same engine state after a run that measured: nothing carries over.
    run.sink.lines.clear();
    run.settings.OxygenChecked = false;
    EXPECT_TRUE(run.Run().Succeeded());
    // Both potentials and the height are zero although the first run measured real peaks. The
    // sample still completes, so the third row shows zero statistics instead of blanks.
    const std::string unmeasured = FirstFields + "0.000   0.000   0.000   ";
    EXPECT_EQ(run.SummaryBody(), "A" + unmeasured + Blanks18 + "-Vf-Vi\r\n" + "B" + unmeasured +
                                     Blanks18 + "-Vf-Vi\r\n" + "C" + unmeasured +
                                     "0.000 0.000 0.000 -Vf-Vi\r\n");
    EXPECT_EQ(run.Summary().find("Oxygen"), std::string::npos);
    EXPECT_EQ(run.sink.lines, (Lines{"A   0", "B   0", "C   0", " ", "Job Complete"}));
}

// Four files are enough to pass the usual sample size of three, so a count of 0 or -3 must not
// complete a sample at any of them.
TEST(BatchRun, SamplesNeverCompleteWithZeroOrNegativeReplicates) {
    for (const std::string replicates : {"0", "-3"}) {
        SCOPED_TRACE(replicates);
        RunFixture run;
        run.settings.ReplicatesText = replicates;
        run.settings.OmitText = "0";
        for (int i = 0; i < 4; ++i) run.Add("f" + std::to_string(i), PeakScan("S", 9.0));
        EXPECT_TRUE(run.Run().Succeeded());
        EXPECT_EQ(run.Plot(), "");
        const std::string line = PeakLine("S", "9.000", Blanks18);
        EXPECT_EQ(run.SummaryBody(), line + line + line + line);
    }
}

TEST(BatchRun, EachRunRecreatesBothReports) {
    RunFixture run;
    // The filler is far longer than the new header, so a report that was overwritten without being
    // truncated would show leftover characters.
    run.dir.Write(SummaryReportName, std::string(5000, 'x'));
    run.dir.Write(PlotReportName, std::string(5000, 'y'));
    EXPECT_TRUE(run.Run().Succeeded());
    EXPECT_EQ(run.Summary(), HeaderText(run.dir.str(), true));
    EXPECT_EQ(run.Plot(), "");
}

TEST(BatchRun, SeparatorIsAddedEvenAfterATrailingOne) {
    RunFixture run;
    // The header repeats the directory exactly as given, trailing slash included. The row for the
    // scan shows that the file is still found, since repeated slashes in a path count as one.
    run.settings.Directory = run.dir.str() + "/";
    run.Add("a", PeakScan("A", 9.0));
    EXPECT_TRUE(run.Run().Succeeded());
    EXPECT_EQ(run.Summary(),
              HeaderText(run.dir.str() + "/", true) + PeakLine("A", "9.000", Blanks18));
}

TEST(BatchRun, SettingsThatCannotFormSamplesStopTheRunBeforeTheReports) {
    struct Case {
        std::string replicates;
        std::string omit;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"x", " 1", "'x' is not a valid integer value"},
        {"3", "", "'' is not a valid integer value"},
        {"21", "1", "The number of replicates per sample is 21; it must not be more than 20."},
        {"3", "-1", "The number of scans to omit is -1; it must not be negative."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        RunFixture run;
        run.settings.ReplicatesText = c.replicates;
        run.settings.OmitText = c.omit;
        // The earlier summary must survive, which shows that the settings are checked before
        // either report is opened. The sink stays empty too, without even the closing lines.
        run.dir.Write(SummaryReportName, "earlier summary");
        run.Add("a", PeakScan("A", 9.0));
        const RunOutcome outcome = run.Run();
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.failure, c.message);
        EXPECT_EQ(run.Summary(), "earlier summary");
        EXPECT_FALSE(std::filesystem::exists(run.dir.path() / PlotReportName));
        EXPECT_TRUE(run.sink.lines.empty());
    }
}

TEST(BatchRun, FailureAtAScanFileKeepsWhatWasWritten) {
    struct Case {
        std::string name;
        std::string smoothing;
        std::string vi;
        std::string message;
        // What the failing scan has already put in the summary. The label and first fields are
        // written before the Vi text is parsed, whereas a bad half-width stops the scan before its
        // row begins.
        std::string unfinished_line;
    };
    const std::vector<Case> cases = {
        {"Vi that is not a number", "0", "x", "'x' is not a valid floating point value",
         "B" + FirstFields},
        {"half-width that is not an integer", "abc", "0.17", "'abc' is not a valid integer value",
         ""},
        {"negative half-width", "-2", "0.17",
         "The smoothing half-width '-2' is negative; it must be 0 or more.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.settings.SmoothingText = c.smoothing;
        run.settings.ViText = c.vi;
        // A file that is not a scan passes despite the bad setting, because these texts are only
        // parsed once a scan needs them. The failure therefore comes at the second file, and the
        // third is never reached.
        run.Add("a", "not a scan");
        run.Add("b", PeakScan("B", 9.0));
        run.Add("c", PeakScan("C", 9.0));
        const RunOutcome outcome = run.Run();
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.failure, c.message);
        EXPECT_EQ(run.sink.lines, Lines{"Not scan data file"});
        EXPECT_EQ(run.SummaryBody(), c.unfinished_line);
        EXPECT_EQ(run.Plot(), "");
    }
}

TEST(BatchRun, ReportThatCannotBeCreatedIsNamedAndTheRunGoesOn) {
    RunFixture run;
    // A directory where the report should be: no file can be created there, even by root.
    std::filesystem::create_directory(run.dir.path() / SummaryReportName);
    run.Add("a", PeakScan("A", 9.0));
    const RunOutcome outcome = run.Run();
    // A report that cannot be created does not end the run: completed stays true and the problem
    // is listed separately, which is what makes Succeeded false. Callers must look at both.
    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.Succeeded());
    ASSERT_EQ(outcome.report_problems.size(), 1u);
    EXPECT_EQ(outcome.report_problems[0], "Cannot create the summary report '" + run.dir.str() +
                                              "/KelmarinSummary.txt': Is a directory");
    EXPECT_EQ(run.sink.lines, (Lines{"A   9", " ", "Job Complete"}));
}

// A full scan leaves a potential in the last slot. A later scan whose potentials never reach
// the Vf window finds no start there, and must report no potential for the maximum rather than
// the earlier file's last one.
TEST(BatchRun, NothingLeaksFromOneFileToTheNext) {
    RunFixture run;
    test_support::ScanFile full;
    full.label = "Full";
    // Fills every slot with potential 1.5, so a value left over from this file would show as 1.500
    // in the next row.
    full.WithPoints(std::vector<double>(MaxScanPoints, 1.5),
                    std::vector<double>(MaxScanPoints, 1.0));
    test_support::ScanFile low;
    low.label = "Low";
    // The potentials pass the Vi of 0.17 but stop at 0.3, short of the Vf of 0.66, so the status
    // names only Vf.
    low.WithPoints({0.0, 0.1, 0.2, 0.3}, {1, 2, 3, 4});
    run.Add("full", full);
    run.Add("low", low);
    ASSERT_TRUE(run.Run().Succeeded());
    const std::string body = run.SummaryBody();
    EXPECT_TRUE(
        body.ends_with("Low" + FirstFields + "0.000   0.000   666.000   " + Blanks18 + "-Vf\r\n"))
        << body.substr(body.find("Low"));
}

}  // namespace
}  // namespace kelmarin
