// SPDX-License-Identifier: GPL-3.0-or-later
// The scan plot of several analytes: each one's windows, points, height and label in a colour
// of its own, named in the legend, "no point" where a fallback chose none, the rows that were
// not measured named; oxygen alone keeps the parts it has always had.
#include <QAccessible>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "plots/scan_plot.h"
#include "tests/plots/plot_parts.h"
#include "tests/plots/two_peak_scan.h"

namespace kelmarin {
namespace {

using test_support::Find;
using test_support::GraphPoints;
using test_support::Has;
using test_support::ItemText;
using test_support::RunFixture;
using test_support::SecondVf;
using test_support::SecondVi;
using test_support::TwoPeakScan;

std::string AsReported(double value) {
    return FormatFixed3(RoundUp4(value));
}

PeakRowTexts Row(const std::string& name, const std::string& vi, const std::string& vf,
                 const std::string& slope = "", const std::string& zero = "") {
    return {true, name, vi, vf, {slope, zero}, {}};
}

ScanAnalysis Analyse(const RunFixture& run) {
    const auto state = std::make_unique<EngineState>();
    return AnalyseScanFile(run.dir.str() + "/scan.txt", run.settings, ".", *state);
}

std::vector<std::string> LegendNames(const QCustomPlot& plot) {
    std::vector<std::string> names;
    for (int i = 0; i < plot.legend->itemCount(); ++i) {
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot.legend->item(i)))
            names.push_back(item->plottable()->name().toStdString());
    }
    return names;
}

// The windows' names along the top, in the order they were drawn.
std::vector<std::string> WindowTicks(const QCustomPlot& plot) {
    std::vector<std::string> names;
    for (const QCPItemText* text : plot.findChildren<QCPItemText*>()) {
        if (text->objectName().contains(QStringLiteral(" window name")))
            names.push_back(text->text().toStdString());
    }
    return names;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : "\n") + line;
    return joined;
}

// The colour an analyte's maximum marker is filled with.
QColor MarkerColour(const QCustomPlot& plot, const char* name) {
    const auto* marker = Find<QCPGraph>(plot, name);
    return marker == nullptr ? QColor() : marker->scatterStyle().brush().color();
}

struct AnalyteCase {
    std::string name;
    bool oxygen;
    std::vector<PeakRowTexts> rows;
    std::vector<std::string> legend;
    // Part name suffix (" HS-") -> the label it shows.
    std::vector<std::pair<std::string, std::string>> labels;
    std::vector<std::string> status_lines;
};

// O2 is 20 nA, the second peak 7.5 nA: 3.25 uM with a slope of 2 nA/uM and a zero of 1 nA.
TEST(AnalyteScanPlot, EveryAnalyteInItsColourNamedInTheLegend) {
    const std::string concentration = AsReported((7.5 - 1.0) / 2.0);
    const std::vector<AnalyteCase> cases = {
        {"oxygen and a calibrated analyte",
         true,
         {Row("HS-", SecondVi, SecondVf, "2", "1")},
         {"Points", "Smoothed", "O2", "HS-"},
         {{"", "O2 20.000 nA"}, {" HS-", "HS- 7.500 nA (" + concentration + " \u00b5M)"}},
         {"O2 OK: Vi minimum at 0.200 V (falling step), Vf maximum at 0.550 V (falling step)",
          "HS- OK: Vi minimum at 1.200 V (falling step), Vf maximum at 1.550 V (falling step)"}},
        {"an analyte whose windows lie beyond the scan has no point",
         true,
         {Row("HS-", SecondVi, SecondVf), Row("FeS", "5", "6")},
         {"Points", "Smoothed", "O2", "HS-", "FeS (no point)"},
         {{"", "O2 20.000 nA"}, {" HS-", "HS- 7.500 nA"}, {" FeS", "FeS no point"}},
         {"O2 OK: Vi minimum at 0.200 V (falling step), Vf maximum at 0.550 V (falling step)",
          "HS- OK: Vi minimum at 1.200 V (falling step), Vf maximum at 1.550 V (falling step)",
          "FeS -Vf-Vi: Vi minimum: no point chosen, Vf maximum: no point chosen"}},
        {"oxygen unticked",
         false,
         {Row("HS-", SecondVi, SecondVf)},
         {"Points", "Smoothed", "HS-"},
         {{" HS-", "HS- 7.500 nA"}},
         {"Oxygen peak not measured",
          "HS- OK: Vi minimum at 1.200 V (falling step), Vf maximum at 1.550 V (falling step)"}},
    };
    ScanPlot plot;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.dir.Write("scan.txt", TwoPeakScan("S1", 20.0, 7.5).Text());
        run.settings.SmoothingText = "0";
        run.settings.OxygenChecked = c.oxygen;
        run.settings.OtherPeaks = c.rows;
        plot.ShowAnalysis(Analyse(run));

        EXPECT_EQ(LegendNames(plot), c.legend);
        EXPECT_EQ(ItemText(plot, "status"), Joined(c.status_lines));
        EXPECT_EQ(Has<QCPGraph>(plot, "maximum"), c.oxygen);
        std::set<QRgb> colours;
        for (const auto& [suffix, label] : c.labels) {
            SCOPED_TRACE(suffix);
            const std::string maximum = "maximum" + suffix;
            EXPECT_EQ(ItemText(plot, ("peak label" + suffix).c_str()), label);
            const QColor colour = MarkerColour(plot, maximum.c_str());
            colours.insert(colour.rgb());
            // The label, the windows and the height are in the marker's colour.
            const auto* text = Find<QCPItemText>(plot, ("peak label" + suffix).c_str());
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->color().rgb(), colour.rgb());
            for (const std::string window : {"Vi window", "Vf window"}) {
                const auto* shade = Find<QCPItemRect>(plot, (window + suffix).c_str());
                ASSERT_NE(shade, nullptr);
                EXPECT_EQ(shade->brush().color().rgb(), colour.rgb());
            }
        }
        // Each analyte's colour is its own.
        EXPECT_EQ(colours.size(), c.labels.size());
    }
}

// The second peak's parts stand where its measurement found them: the windows 0.15 V around
// its Vi and Vf, the points on the falling steps, the height between them.
TEST(AnalyteScanPlot, SecondAnalytesPartsStandOnItsPeak) {
    RunFixture run;
    run.dir.Write("scan.txt", TwoPeakScan("S1", 20.0, 7.5).Text());
    run.settings.SmoothingText = "0";
    run.settings.OtherPeaks = {Row("HS-", SecondVi, SecondVf)};
    ScanPlot plot;
    plot.ShowAnalysis(Analyse(run));

    for (const auto& [name, lower, upper] :
         {std::tuple{"Vi window HS-", 1.02, 1.32}, std::tuple{"Vf window HS-", 1.51, 1.81}}) {
        SCOPED_TRACE(name);
        const auto* shade = Find<QCPItemRect>(plot, name);
        ASSERT_NE(shade, nullptr);
        EXPECT_NEAR(shade->topLeft->key(), lower, 1e-6);
        EXPECT_NEAR(shade->bottomRight->key(), upper, 1e-6);
    }
    // PeakScan's oxygen part ends at 28 nA, so the second part stands on 29 nA.
    const test_support::Points maximum = GraphPoints(Find<QCPGraph>(plot, "maximum HS-"));
    const test_support::Points minimum = GraphPoints(Find<QCPGraph>(plot, "minimum HS-"));
    ASSERT_EQ(maximum.size(), 1u);
    ASSERT_EQ(minimum.size(), 1u);
    EXPECT_EQ(AsReported(maximum[0].first), "1.550");
    EXPECT_EQ(maximum[0].second, 29.0 + 8.5);
    EXPECT_EQ(AsReported(minimum[0].first), "1.200");
    EXPECT_EQ(minimum[0].second, 29.0 + 1.0);
    const auto* height = Find<QCPItemLine>(plot, "peak height HS-");
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->start->value(), minimum[0].second);
    EXPECT_EQ(height->end->value(), maximum[0].second);
    EXPECT_EQ(height->end->key(), maximum[0].first);
    EXPECT_EQ(WindowTicks(plot), (std::vector<std::string>{"Vi O2", "Vf O2", "Vi HS-", "Vf HS-"}));

    // Everything is in the full view, the second windows included.
    EXPECT_LE(plot.xAxis->range().lower, 0.0);
    EXPECT_GE(plot.xAxis->range().upper, 2.0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&plot);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description),
              QStringLiteral("S1: O2 20.000 nA; HS- 7.500 nA"));
}

// A ticked row that cannot be measured is named under the status; with oxygen alone measured,
// the plot keeps oxygen's own parts, colours and legend.
TEST(AnalyteScanPlot, OxygenAloneKeepsItsPartsAndNamesTheRowsNotMeasured) {
    RunFixture run;
    run.dir.Write("scan.txt", TwoPeakScan("S1", 20.0, 7.5).Text());
    run.settings.SmoothingText = "0";
    run.settings.OtherPeaks = {Row("Mn", "x", SecondVf), Row("HS-", SecondVi, SecondVf)};
    run.settings.OtherPeaks[1].Checked = false;
    ScanPlot plot;
    plot.ShowAnalysis(Analyse(run));

    EXPECT_EQ(LegendNames(plot),
              (std::vector<std::string>{"Points", "Smoothed", "Chosen maximum", "Chosen minimum"}));
    EXPECT_EQ(WindowTicks(plot), (std::vector<std::string>{"Vi window", "Vf window"}));
    EXPECT_EQ(ItemText(plot, "peak label"), "O2 20.000 nA");
    EXPECT_NE(MarkerColour(plot, "maximum"), MarkerColour(plot, "minimum"));
    EXPECT_FALSE(Has<QCPAbstractItem>(plot, "peak label HS-"));
    EXPECT_FALSE(Has<QCPAbstractItem>(plot, "peak label Mn"));
    const std::string status = ItemText(plot, "status");
    EXPECT_TRUE(status.starts_with("Status OK: a falling step in both windows\n")) << status;
    EXPECT_TRUE(status.ends_with("\n'Mn' is not measured: its Vi 'x' is not a number.")) << status;
}

}  // namespace
}  // namespace kelmarin
