// SPDX-License-Identifier: GPL-3.0-or-later
// The profile of each analyte: its AVG, SD and SE of heights in nA, or of concentrations in uM
// when calibrated, against an independent computation; oxygen's still the plot report's; the
// chooser of analyte driven by the keyboard and reached by Tab.
#include <QApplication>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "plots/profile_window.h"
#include "tests/plots/names_along_tab.h"
#include "tests/plots/plot_parts.h"
#include "tests/plots/two_peak_scan.h"
#include "tests/support/textbook_statistics.h"

namespace kelmarin {
namespace {

using test_support::Find;
using test_support::GraphPoints;
using test_support::ItemText;
using test_support::Lines;
using test_support::Number;
using test_support::PeakScan;
using test_support::Points;
using test_support::RecordCollector;
using test_support::RunFixture;
using test_support::SecondVf;
using test_support::SecondVi;
using test_support::Textbook;
using test_support::TextbookStatistics;
using test_support::TwoPeakScan;

// As the reports write a number, read back.
double Reported(double value) {
    return Number(FormatFixed3(RoundUp4(value)));
}

struct Expected {
    Points averages;
    std::vector<double> errors;
    std::vector<double> deviations;
    Points replicates;
};

// AVG, SD and SE of each sample's values, computed here, at the sample's number.
Expected StatisticsOf(const std::vector<std::vector<double>>& samples) {
    Expected expected;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const std::vector<double>& values = samples[k];
        const TextbookStatistics textbook = *Textbook(values);
        const double position = static_cast<double>(k + 1);
        expected.averages.emplace_back(position, Reported(textbook.average));
        expected.deviations.push_back(Reported(textbook.deviation));
        expected.errors.push_back(Reported(textbook.error));
        for (double value : values) expected.replicates.emplace_back(position, Reported(value));
    }
    return expected;
}

std::vector<double> Errors(const ProfilePlot& plot) {
    std::vector<double> errors;
    const auto* bars = Find<QCPErrorBars>(plot, "error bars");
    if (bars == nullptr) return errors;
    for (const QCPErrorBarsData& bar : *bars->data()) errors.push_back(bar.errorPlus);
    return errors;
}

void ExpectProfile(ProfileWindow& window, const Expected& expected, const QString& axis) {
    const ProfilePlot& plot = *window.Plot();
    EXPECT_EQ(GraphPoints(Find<QCPGraph>(plot, "averages")), expected.averages);
    EXPECT_EQ(GraphPoints(Find<QCPGraph>(plot, "replicates")), expected.replicates);
    EXPECT_EQ(Errors(plot), expected.errors);
    EXPECT_EQ(plot.ValueAxis()->label(), axis);
    window.StandardDeviation()->click();
    EXPECT_EQ(Errors(plot), expected.deviations);
    window.StandardError()->click();
}

// Two samples of two replicates, none left out: O2 heights, then the second peak's heights.
const std::vector<std::vector<double>> OxygenHeights = {{9.0, 11.5}, {19.0, 21.25}};
const std::vector<std::vector<double>> SecondHeights = {{5.0, 8.0}, {2.0, 3.5}};

// HS- is the second peak calibrated at 2 nA/uM with a zero of 1 nA, FeS the same peak
// uncalibrated.
class AnalyteProfile : public ::testing::Test {
protected:
    void SetUp() override {
        run.settings.SmoothingText = "0";
        run.settings.ReplicatesText = "2";
        run.settings.OmitText = "0";
        run.settings.OtherPeaks = {{true, "HS-", SecondVi, SecondVf, {"2", "1"}, {}},
                                   {true, "FeS", SecondVi, SecondVf, {}, {}}};
        for (std::size_t k = 0; k < OxygenHeights.size(); ++k) {
            for (std::size_t r = 0; r < 2; ++r) {
                run.Add("f" + std::to_string(k) + std::to_string(r),
                        TwoPeakScan("S", OxygenHeights[k][r], SecondHeights[k][r]));
            }
        }
    }

    std::vector<FileRecord> Records() {
        RecordCollector sink;
        EXPECT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
        return sink.records;
    }

    RunFixture run;
};

TEST_F(AnalyteProfile, EachAnalytesStatisticsInItsUnit) {
    const std::vector<FileRecord> records = Records();
    std::vector<std::vector<double>> concentrations = SecondHeights;
    for (auto& sample : concentrations)
        for (double& value : sample) value = (value - 1.0) / 2.0;

    ProfileWindow window;
    window.ShowRun(records);
    QComboBox& analyte = *window.Analyte();
    ASSERT_EQ(analyte.count(), 3);
    EXPECT_EQ(analyte.itemText(0), QStringLiteral("O2"));
    EXPECT_EQ(analyte.itemText(1), QStringLiteral("HS-"));
    EXPECT_EQ(analyte.itemText(2), QStringLiteral("FeS"));

    // Oxygen is the plot report's, line by line.
    const std::vector<std::string> plot_lines = Lines(run.Plot());
    ASSERT_EQ(plot_lines.size(), 2u);
    Expected oxygen = StatisticsOf(OxygenHeights);
    for (std::size_t k = 0; k < plot_lines.size(); ++k) {
        const std::string& line = plot_lines[k];
        const std::size_t second_tab = line.find('\t', line.find('\t') + 1);
        const std::string average =
            line.substr(second_tab + 1, line.find('\t', second_tab + 1) - second_tab - 1);
        EXPECT_EQ(oxygen.averages[k].second, Number(average)) << line;
    }
    ExpectProfile(window, oxygen, QStringLiteral("O2 (nA)"));

    analyte.setCurrentIndex(1);
    ExpectProfile(window, StatisticsOf(concentrations), QStringLiteral("HS- (\u00b5M)"));
    EXPECT_EQ(ItemText(*window.Plot(), "title"),
              "HS- of 2 samples: AVG \u00b1 SE, kept replicates as rings");
    analyte.setCurrentIndex(2);
    ExpectProfile(window, StatisticsOf(SecondHeights), QStringLiteral("FeS (nA)"));
}

// A run that does not measure oxygen offers only what it measured; a sample with one height of
// the analyte (the other scan has no second peak) has no statistics of it and is left out.
TEST_F(AnalyteProfile, OnlyAnalytesWithStatisticsAndTheirSamples) {
    run.settings.OxygenChecked = false;
    run.settings.OtherPeaks.pop_back();
    run.Add("g0", TwoPeakScan("S", 1.0, 6.0));
    run.Add("g1", PeakScan("S", 1.0));
    ProfileWindow window;
    window.ShowRun(Records());
    ASSERT_EQ(window.Analyte()->count(), 1);
    EXPECT_EQ(window.Analyte()->itemText(0), QStringLiteral("HS-"));
    EXPECT_FALSE(window.Analyte()->isVisibleTo(&window));
    std::vector<std::vector<double>> concentrations = SecondHeights;
    for (auto& sample : concentrations)
        for (double& value : sample) value = (value - 1.0) / 2.0;
    ExpectProfile(window, StatisticsOf(concentrations), QStringLiteral("HS- (\u00b5M)"));
}

// Long names are cut in the chooser, the title and the axis, so that neither grows with them;
// two names alike in their first 60 characters show alike, and the choice still follows the
// analyte chosen, by its whole name, from run to run.
TEST_F(AnalyteProfile, LongNamesCutAndChosenByTheWholeName) {
    const std::string stem(60, 'a');
    run.settings.OtherPeaks[0].Name = stem + "1" + std::string(120000, 'b');
    run.settings.OtherPeaks[1].Name = stem + "2";
    const std::vector<FileRecord> records = Records();
    const QString shown = QString::fromStdString(stem) + QStringLiteral("\u2026");
    ProfileWindow window;
    window.ShowRun(records);
    QComboBox& analyte = *window.Analyte();
    ASSERT_EQ(analyte.count(), 3);
    EXPECT_EQ(analyte.itemText(1), shown);
    EXPECT_EQ(analyte.itemText(2), shown);

    analyte.setCurrentIndex(2);
    ExpectProfile(window, StatisticsOf(SecondHeights), shown + QStringLiteral(" (nA)"));
    EXPECT_EQ(ItemText(*window.Plot(), "title"),
              (shown + QStringLiteral(" of 2 samples: AVG \u00b1 SE, kept replicates as rings"))
                  .toStdString());
    window.ShowRun(records);
    EXPECT_EQ(analyte.currentIndex(), 2);
    EXPECT_EQ(window.Plot()->ValueAxis()->label(), shown + QStringLiteral(" (nA)"));
}

// The chooser is a control of the keyboard: Tab reaches it with its name, the arrow keys
// choose, and a new run keeps the analyte chosen.
TEST_F(AnalyteProfile, ChooserByKeyboard) {
    const std::vector<FileRecord> records = Records();
    ProfileWindow window;
    window.ShowRun(records);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QComboBox* analyte = window.Analyte();
    EXPECT_TRUE(analyte->isVisible());
    window.DepthDownwards()->setFocus();

    EXPECT_EQ(test_support::NamesAlongTab(5),
              (QStringList{"Profile along", "Leave out flagged", "Full view", "Save picture...",
                           "Analyte"}));

    analyte->setFocus();
    QTest::keyClick(analyte, Qt::Key_Down);
    EXPECT_EQ(analyte->currentText(), QStringLiteral("HS-"));
    EXPECT_EQ(window.Plot()->ValueAxis()->label(), QStringLiteral("HS- (\u00b5M)"));
    QTest::keyClick(analyte, Qt::Key_Down);
    EXPECT_EQ(window.Plot()->ValueAxis()->label(), QStringLiteral("FeS (nA)"));

    window.ShowRun(records);
    EXPECT_EQ(analyte->currentText(), QStringLiteral("FeS"));
    EXPECT_EQ(window.Plot()->ValueAxis()->label(), QStringLiteral("FeS (nA)"));
}

}  // namespace
}  // namespace kelmarin
