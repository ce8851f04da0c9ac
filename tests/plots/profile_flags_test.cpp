// SPDX-License-Identifier: GPL-3.0-or-later
// The profile's flags, its "Leave out flagged" check box and its "Profile along" chooser:
// flagged replicates drawn apart and the samples that count one marked; statistics recounted
// without them, equal to an independent computation, and the plot saying how many it leaves
// out; with nothing flagged, the plot report to the digit; the axis along Aux1, Aux2 or the
// sample number, named in its title; the new controls reached by Tab with their names.
#include <QApplication>
#include <QTest>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "plots/profile_window.h"
#include "plots/run_selection.h"
#include "tests/plots/names_along_tab.h"
#include "tests/plots/plot_parts.h"
#include "tests/plots/two_peak_scan.h"
#include "tests/support/textbook_statistics.h"

namespace kelmarin {
namespace {

using test_support::Find;
using test_support::GraphPoints;
using test_support::Has;
using test_support::ItemText;
using test_support::Lines;
using test_support::NamesAlongTab;
using test_support::Number;
using test_support::PeakScan;
using test_support::Points;
using test_support::RecordCollector;
using test_support::RunFixture;
using test_support::ScanFile;
using test_support::Textbook;
using test_support::TextbookStatistics;

double Reported(double value) {
    return Number(FormatFixed3(RoundUp4(value)));
}

struct Statistics {
    double average;
    double deviation;
    double error;
};

// AVG, SD and SE as the reports write them, computed here.
Statistics Of(const std::vector<double>& values) {
    const TextbookStatistics textbook = *Textbook(values);
    return {Reported(textbook.average), Reported(textbook.deviation), Reported(textbook.error)};
}

std::vector<double> Errors(const ProfilePlot& plot) {
    std::vector<double> errors;
    const auto* bars = Find<QCPErrorBars>(plot, "error bars");
    if (bars == nullptr) return errors;
    for (const QCPErrorBarsData& bar : *bars->data()) errors.push_back(bar.errorPlus);
    return errors;
}

Points GraphNamed(const ProfilePlot& plot, const char* name) {
    return GraphPoints(plot.findChild<QCPGraph*>(QString::fromLatin1(name)));
}

// A sample of three replicates per list of O2 heights, at the Aux1 and Aux2 words given; with
// half-width 0 a scan measures its height, and a height below 0 is flagged.
struct SampleFiles {
    std::vector<double> heights;
    std::string aux1;
    std::string aux2;
};

std::vector<FileRecord> RecordsOf(RunFixture& run, const std::vector<SampleFiles>& samples) {
    run.settings.SmoothingText = "0";
    run.settings.ReplicatesText = "3";
    run.settings.OmitText = "0";
    int file = 0;
    for (const SampleFiles& sample : samples) {
        for (double height : sample.heights) {
            ScanFile scan = PeakScan("S", height);
            scan.aux1 = sample.aux1;
            scan.aux2 = sample.aux2;
            run.Add("f" + std::to_string(++file), scan);
        }
    }
    RecordCollector sink;
    EXPECT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
    return sink.records;
}

// The plot report's AVG and SD of each sample: its tab-separated fields 3 and 4.
std::vector<std::pair<double, double>> ReportedStatistics(const RunFixture& run) {
    std::vector<std::pair<double, double>> statistics;
    for (const std::string& line : Lines(run.Plot())) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
             start = tab + 1) {
            fields.push_back(line.substr(start, tab - start));
        }
        fields.push_back(line.substr(start));
        EXPECT_GE(fields.size(), 5u) << line;
        if (fields.size() >= 5) statistics.emplace_back(Number(fields[2]), Number(fields[3]));
    }
    return statistics;
}

std::vector<double> AverageValues(const ProfilePlot& plot) {
    std::vector<double> values;
    for (const auto& [position, average] : GraphNamed(plot, "averages")) values.push_back(average);
    return values;
}

class ProfileFlags : public ::testing::Test {
protected:
    std::vector<FileRecord> Records(const std::vector<SampleFiles>& samples) {
        return RecordsOf(run, samples);
    }

    RunFixture run;
};

// Sample 1 counts the flagged -3; sample 2 has no flag. Leaving out, sample 1 is recounted over
// 9 and 11.5.
const std::vector<SampleFiles> OneFlagged = {{{9.0, 11.5, -3.0}, "10", "0.5"},
                                             {{19.0, 21.25, 20.0}, "20", "1.5"}};

TEST_F(ProfileFlags, FlaggedReplicatesDrawnApartAndTheirSamplesMarked) {
    const std::vector<FileRecord> records = Records(OneFlagged);
    ASSERT_TRUE(records[2].FlagsOf(0).Has(QualityFlag::NegativeHeight));
    ProfileWindow window;
    window.ShowRun(records);
    const ProfilePlot& plot = *window.Plot();

    EXPECT_EQ(GraphNamed(plot, "replicates"),
              (Points{{10, 9.0}, {10, 11.5}, {20, 19.0}, {20, 21.25}, {20, 20.0}}));
    EXPECT_EQ(GraphNamed(plot, "flagged replicates"), (Points{{10, -3.0}}));
    const Statistics counted = Of({9.0, 11.5, -3.0});
    EXPECT_EQ(GraphNamed(plot, "flagged averages"), (Points{{10, counted.average}}));
    EXPECT_EQ(ItemText(plot, "subtitle"), "");
    const std::string description = plot.accessibleDescription().toStdString();
    EXPECT_NE(description.find("Flagged replicates, drawn as crosses: 1"), std::string::npos)
        << description;
    EXPECT_NE(description.find(
                  "Samples whose statistics include a flagged replicate, marked by a square: 1"),
              std::string::npos)
        << description;
}

// Recounted without the flagged replicate, against a computation of its own; unticked, the
// plot report again, to the digit.
TEST_F(ProfileFlags, LeaveOutFlaggedRecounts) {
    const std::vector<FileRecord> records = Records(OneFlagged);
    ProfileWindow window;
    window.ShowRun(records);
    const ProfilePlot& plot = *window.Plot();
    QCheckBox* leave_out = window.findChild<QCheckBox*>(QStringLiteral("LeaveOutFlagged"));
    ASSERT_NE(leave_out, nullptr);
    EXPECT_EQ(leave_out->accessibleName(), QStringLiteral("Leave out flagged"));

    leave_out->click();
    const Statistics first = Of({9.0, 11.5});
    const Statistics second = Of({19.0, 21.25, 20.0});
    EXPECT_EQ(GraphNamed(plot, "averages"), (Points{{10, first.average}, {20, second.average}}));
    EXPECT_EQ(Errors(plot), (std::vector<double>{first.error, second.error}));
    window.StandardDeviation()->click();
    EXPECT_EQ(Errors(plot), (std::vector<double>{first.deviation, second.deviation}));
    EXPECT_EQ(ItemText(plot, "subtitle"), "The statistics leave out 1 flagged replicate");
    EXPECT_NE(plot.accessibleDescription().indexOf(QStringLiteral("leave out 1 flagged")), -1);
    // Still drawn, as left out; no sample counts a flagged replicate any more.
    EXPECT_EQ(GraphNamed(plot, "flagged replicates"), (Points{{10, -3.0}}));
    const auto* flagged = plot.findChild<QCPGraph*>(QStringLiteral("flagged replicates"));
    ASSERT_NE(flagged, nullptr);
    EXPECT_EQ(flagged->name(), QStringLiteral("Flagged replicates, left out"));
    EXPECT_FALSE(Has<QCPGraph>(plot, "flagged averages"));

    leave_out->click();
    const std::vector<std::pair<double, double>> report = ReportedStatistics(run);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(AverageValues(plot), (std::vector<double>{report[0].first, report[1].first}));
    EXPECT_EQ(Errors(plot), (std::vector<double>{report[0].second, report[1].second}));
    EXPECT_EQ(ItemText(plot, "subtitle"), "");
}

// A sample left with one replicate has no statistics: it leaves the profile, and its left-out
// replicate is still counted in the subtitle.
TEST_F(ProfileFlags, SampleWithoutStatisticsOnceLeftOut) {
    const std::vector<FileRecord> records =
        Records({{{9.0, -1.0, -3.0}, "10", "0.5"}, {{19.0, 21.25, 20.0}, "20", "1.5"}});
    ProfileWindow window;
    window.ShowRun(records);
    window.LeaveOutFlagged()->click();
    const Statistics second = Of({19.0, 21.25, 20.0});
    EXPECT_EQ(GraphNamed(*window.Plot(), "averages"), (Points{{20, second.average}}));
    EXPECT_EQ(ItemText(*window.Plot(), "subtitle"),
              "The statistics leave out 2 flagged replicates");
}

// The run's selection, shared with the Results window: replicates unticked there are left out
// here, drawn apart, and counted in the subtitle; its Leave out flagged and the window's check
// box are one choice, whichever side changes it.
TEST_F(ProfileFlags, FollowsTheRunsSelection) {
    // List positions 1 to 6: sample 1 is 9, 11.5 and the flagged -3; sample 2 is 19, 21.25, 20.
    const std::vector<FileRecord> records = Records(OneFlagged);
    RunSelection selection;
    selection.SetUnticked(5, true);
    ProfileWindow window;
    window.SetSelection(&selection);
    window.ShowRun(records);
    const ProfilePlot& plot = *window.Plot();
    const Statistics counted = Of({9.0, 11.5, -3.0});
    const Statistics second = Of({19.0, 20.0});
    EXPECT_EQ(GraphNamed(plot, "averages"), (Points{{10, counted.average}, {20, second.average}}));
    EXPECT_EQ(Errors(plot), (std::vector<double>{counted.error, second.error}));
    EXPECT_EQ(GraphNamed(plot, "unticked replicates"), (Points{{20, 21.25}}));
    EXPECT_EQ(GraphNamed(plot, "replicates"),
              (Points{{10, 9.0}, {10, 11.5}, {20, 19.0}, {20, 20.0}}));
    EXPECT_EQ(ItemText(plot, "subtitle"),
              "The statistics leave out 1 replicate unticked in the Results window");

    // Ticked elsewhere: the box follows, and the flagged -3 is left out too.
    selection.SetFlaggedLeftOut(true);
    EXPECT_TRUE(window.LeaveOutFlagged()->isChecked());
    const Statistics first = Of({9.0, 11.5});
    EXPECT_EQ(GraphNamed(plot, "averages"), (Points{{10, first.average}, {20, second.average}}));
    EXPECT_EQ(ItemText(plot, "subtitle"),
              "The statistics leave out 2 replicates: 1 flagged, 1 unticked in the Results window");

    // Cleared here: the selection follows, and another run counts every replicate again.
    window.LeaveOutFlagged()->click();
    EXPECT_FALSE(selection.LeftOut().Flagged);
    selection.ForgetUnticked();
    EXPECT_EQ(ItemText(plot, "subtitle"), "");
    EXPECT_FALSE(Has<QCPGraph>(plot, "unticked replicates"));
    const std::vector<std::pair<double, double>> report = ReportedStatistics(run);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(AverageValues(plot), (std::vector<double>{report[0].first, report[1].first}));
}

// With nothing flagged, leaving out changes nothing: the plot report's values.
TEST_F(ProfileFlags, NothingFlaggedIsThePlotReport) {
    const std::vector<FileRecord> records =
        Records({{{9.0, 11.5, 10.0}, "10", "0.5"}, {{19.0, 21.25, 20.0}, "20", "1.5"}});
    ProfileWindow window;
    window.ShowRun(records);
    window.StandardDeviation()->click();
    window.LeaveOutFlagged()->click();
    const std::vector<std::pair<double, double>> report = ReportedStatistics(run);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(AverageValues(*window.Plot()),
              (std::vector<double>{report[0].first, report[1].first}));
    EXPECT_EQ(Errors(*window.Plot()), (std::vector<double>{report[0].second, report[1].second}));
    EXPECT_EQ(ItemText(*window.Plot(), "subtitle"), "");
    EXPECT_FALSE(Has<QCPGraph>(*window.Plot(), "flagged replicates"));
    EXPECT_FALSE(Has<QCPGraph>(*window.Plot(), "flagged averages"));
}

// A file that is not a scan takes a replicate's place: the sample is flagged, no replicate
// is, and the profile is still the plot report.
TEST_F(ProfileFlags, NotScanInSampleIsStillThePlotReport) {
    run.Add("f0", "not a scan\n");
    const std::vector<FileRecord> records =
        Records({{{9.0, 11.5, 10.0}, "10", "0.5"}, {{19.0, 21.25, 20.0}, "20", "1.5"}});
    ProfileWindow window;
    window.ShowRun(records);
    window.StandardDeviation()->click();
    const std::vector<std::pair<double, double>> report = ReportedStatistics(run);
    std::vector<double> averages, deviations;
    for (const auto& [average, deviation] : report) {
        averages.push_back(average);
        deviations.push_back(deviation);
    }
    EXPECT_EQ(AverageValues(*window.Plot()), averages);
    EXPECT_EQ(Errors(*window.Plot()), deviations);
    window.LeaveOutFlagged()->click();
    EXPECT_EQ(AverageValues(*window.Plot()), averages);
    EXPECT_EQ(ItemText(*window.Plot(), "subtitle"), "");
}

struct AxisCase {
    const char* name;
    std::string aux1;
    std::string aux2;
    int chosen;  // the chooser's row: the default, Aux1, Aux2, Sample
    QString title;
    std::vector<double> positions;
    std::string subtitle;
};

TEST_F(ProfileFlags, AxisChooser) {
    const std::string not_numeric =
        " is not a number for every sample: the samples stand at "
        "their numbers";
    const std::vector<AxisCase> cases = {
        {"default, Aux1 numeric", "10", "0.5", 0, "Aux1", {10, 20}, ""},
        {"default, Aux1 a word", "St", "0.5", 0, "Sample", {1, 2}, ""},
        {"Aux1 chosen", "10", "0.5", 1, "Aux1", {10, 20}, ""},
        {"Aux1 chosen, a word", "St", "0.5", 1, "Sample", {1, 2}, "Aux1" + not_numeric},
        {"Aux2 chosen", "10", "0.5", 2, "Aux2", {0.5, 1.5}, ""},
        {"Aux2 chosen, a word", "10", "deep", 2, "Sample", {1, 2}, "Aux2" + not_numeric},
        {"sample chosen", "10", "0.5", 3, "Sample", {1, 2}, ""},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture fresh;
        // The second sample's fields: Aux1 "20" or the word again, Aux2 "1.5" or the word again.
        const std::string aux1 = c.aux1 == "St" ? "St" : "20";
        const std::string aux2 = c.aux2 == "deep" ? "deep" : "1.5";
        const std::vector<FileRecord> records = RecordsOf(
            fresh, {{{9.0, 11.5, 10.0}, c.aux1, c.aux2}, {{19.0, 21.25, 20.0}, aux1, aux2}});
        ProfileWindow window;
        QComboBox* along = window.findChild<QComboBox*>(QStringLiteral("ProfileAlong"));
        ASSERT_NE(along, nullptr);
        along->setCurrentIndex(c.chosen);
        window.ShowRun(records);
        const ProfilePlot& plot = *window.Plot();
        EXPECT_EQ(plot.SampleAxis()->label(), c.title);
        std::vector<double> positions;
        for (const auto& [position, average] : GraphNamed(plot, "averages"))
            positions.push_back(position);
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(ItemText(plot, "subtitle"), c.subtitle);
    }
}

// The chooser recomputes the shown profile at once, as the depth option does.
TEST_F(ProfileFlags, AxisFollowsTheChooser) {
    const std::vector<FileRecord> records = Records(OneFlagged);
    ProfileWindow window;
    window.ShowRun(records);
    EXPECT_EQ(window.Plot()->SampleAxis()->label(), QStringLiteral("Aux1"));
    window.Along()->setCurrentIndex(2);
    EXPECT_EQ(window.Plot()->SampleAxis()->label(), QStringLiteral("Aux2"));
    window.Along()->setCurrentIndex(3);
    EXPECT_EQ(window.Plot()->SampleAxis()->label(), QStringLiteral("Sample"));
}

// Tab reaches the new controls after the depth option, each with its accessible name.
TEST_F(ProfileFlags, NewControlsByKeyboard) {
    ProfileWindow window;
    window.ShowRun(Records(OneFlagged));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.DepthDownwards()->setFocus();
    EXPECT_EQ(NamesAlongTab(3), (QStringList{"Profile along", "Leave out flagged", "Full view"}));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), window.LeaveOutFlagged());
    QTest::keyClick(window.LeaveOutFlagged(), Qt::Key_Space);
    EXPECT_TRUE(window.LeaveOutFlagged()->isChecked());
    EXPECT_EQ(ItemText(*window.Plot(), "subtitle"), "The statistics leave out 1 flagged replicate");
}

}  // namespace
}  // namespace kelmarin
