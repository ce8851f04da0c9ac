// SPDX-License-Identifier: GPL-3.0-or-later
// The scan plot against the summary report of a run over the same files: its markers, peak
// height and status show what the report says, for the samples and for every fallback; what
// stands instead of numbers when a setting does not convert or a file is not a scan; the mouse.
#include "plots/scan_plot.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "plots/scan_plot_panel.h"
#include "tests/plots/plot_parts.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::CurvePoints;
using test_support::Find;
using test_support::GraphPoints;
using test_support::Has;
using test_support::ItemText;
using test_support::Lines;
using test_support::MeasurementCases;
using test_support::PeakScan;
using test_support::RunFixture;
using test_support::SampleBytes;
using test_support::Words;

ScanAnalysis Analyse(const RunFixture& run, const std::string& name) {
    const auto state = std::make_unique<EngineState>();
    return AnalyseScanFile(run.dir.str() + "/" + name, run.settings, ".", *state);
}

// As a reader of the report sees a plotted number.
std::string AsReported(double value) {
    return FormatFixed3(RoundUp4(value));
}

// The plot of `analysis` against the words of its summary line: the markers stand on the
// potentials of the Vi and Vf columns, their currents differ by the O2 column, which the peak
// label shows, and the status is the line's.
void ExpectPlotShowsSummaryLine(const ScanPlot& plot, const std::vector<std::string>& words) {
    ASSERT_GE(words.size(), 10u);
    const std::string& vi = words[6];
    const std::string& vf = words[7];
    const std::string& o2 = words[8];
    const test_support::Points maximum = GraphPoints(Find<QCPGraph>(plot, "maximum"));
    const test_support::Points minimum = GraphPoints(Find<QCPGraph>(plot, "minimum"));
    ASSERT_EQ(maximum.size(), 1u);
    ASSERT_EQ(minimum.size(), 1u);
    const auto [max_potential, max_current] = maximum[0];
    const auto [min_potential, min_current] = minimum[0];
    EXPECT_EQ(AsReported(max_potential), vf);
    EXPECT_EQ(AsReported(min_potential), vi);
    EXPECT_EQ(AsReported(Difference(max_current, min_current)), o2);
    EXPECT_EQ(ItemText(plot, "peak label"), "O2 " + o2 + " nA");
    EXPECT_TRUE(ItemText(plot, "status").starts_with("Status " + words.back() + ":"));

    // The peak height stands at the maximum's potential, from the minimum's current up.
    const auto* height = Find<QCPItemLine>(plot, "peak height");
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->start->key(), max_potential);
    EXPECT_EQ(height->start->value(), min_current);
    EXPECT_EQ(height->end->key(), max_potential);
    EXPECT_EQ(height->end->value(), max_current);
}

TEST(ScanPlot, MarkersStandWhereTheSummaryReportsForEveryFallback) {
    for (const auto& c : MeasurementCases()) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        Prepare(run, c);
        ASSERT_TRUE(run.Run().Succeeded());
        ScanPlot plot;
        const ScanAnalysis analysis = Analyse(run, "scan.txt");
        plot.ShowAnalysis(analysis);
        ExpectPlotShowsSummaryLine(plot, Words(run.SummaryBody()));

        // The status says how each point was found, at the potential the report writes.
        const std::vector<std::string> words = Words(run.SummaryBody());
        for (const auto& [side, choice, potential] :
             {std::tuple{"Vi minimum", c.minimum, words[6]},
              std::tuple{"Vf maximum", c.maximum, words[7]}}) {
            const std::string how = choice.from_falling_step ? "falling step" : "fallback";
            const std::string text = choice.index == NoChoiceIndex && !choice.from_falling_step
                                         ? std::string(side) + ": no point chosen"
                                         : side + (" at " + potential + " V (" + how + ")");
            EXPECT_NE(ItemText(plot, "status").find(text), std::string::npos)
                << ItemText(plot, "status") << " lacks " << text;
        }
        // The windows are shaded where the measurement looked.
        for (const auto& [name, window] : {std::pair{"Vi window", analysis.ViWindow},
                                           std::pair{"Vf window", analysis.VfWindow}}) {
            const auto* shade = Find<QCPItemRect>(plot, name);
            ASSERT_NE(shade, nullptr);
            EXPECT_EQ(shade->topLeft->key(), window.Lower);
            EXPECT_EQ(shade->bottomRight->key(), window.Upper);
        }
    }
}

TEST(ScanPlot, MarkersStandWhereTheSummaryReportsForTheSamples) {
    RunFixture run;
    run.settings.SmoothingText = "9";
    const std::vector<std::string> names = {"st01_r1.txt", "st02_r2.txt", "st03_r3.txt"};
    for (const std::string& name : names) run.Add(name, SampleBytes(name));
    ASSERT_TRUE(run.Run().Succeeded());
    const std::vector<std::string> lines = Lines(run.SummaryBody());
    ASSERT_EQ(lines.size(), names.size());
    ScanPlot plot;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        plot.ShowAnalysis(Analyse(run, names[i]));
        ExpectPlotShowsSummaryLine(plot, Words(lines[i]));
    }
}

// The raw points as they are; the smoothed line over the points the smoothing computed, not
// the last h, which it leaves at zero.
TEST(ScanPlot, PointsAndSmoothedCurrent) {
    RunFixture run;
    run.settings.SmoothingText = "9";
    run.Add("st01_r1.txt", SampleBytes("st01_r1.txt"));
    const ScanAnalysis analysis = Analyse(run, "st01_r1.txt");
    ASSERT_EQ(analysis.Potential.size(), 1701u);
    ScanPlot plot;
    plot.ShowAnalysis(analysis);

    const test_support::Points points = GraphPoints(Find<QCPGraph>(plot, "points"));
    ASSERT_EQ(points.size(), 1701u);
    const test_support::Points smoothed = CurvePoints(Find<QCPCurve>(plot, "smoothed"));
    ASSERT_EQ(smoothed.size(), 1692u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The sample's potentials rise, so the graph keeps the file's order.
        ASSERT_EQ(points[i], std::pair(analysis.Potential[i], analysis.Current[i])) << i;
        if (i < smoothed.size()) {
            ASSERT_EQ(smoothed[i], std::pair(analysis.Potential[i], analysis.SmoothedCurrent[i]))
                << i;
        }
    }
    EXPECT_NE(analysis.SmoothedCurrent[1691], 0.0);
    EXPECT_EQ(analysis.SmoothedCurrent[1692], 0.0);
}

struct InsteadCase {
    std::string name;
    std::string smoothing;
    std::string vi;
    std::string vf;
    bool oxygen;
    // The file to plot; "scan.txt" is a scan.
    std::string file;
    const char* note;
    std::string text;
    bool smoothed;
};

// No measured number is shown when there is none to show: the plot says why instead.
TEST(ScanPlot, WhatStandsInsteadOfTheMeasurement) {
    const std::vector<InsteadCase> cases = {
        {"smoothing not an integer", "abc", "0.17", "0.66", true, "scan.txt", "message",
         "No peak measured: the smoothing setting is not usable.\n'abc' is not a valid integer "
         "value",
         false},
        {"Vi not a number", "0", "x", "0.66", true, "scan.txt", "message",
         "No peak measured: the Vi setting is not usable.\n'x' is not a valid floating point "
         "value",
         true},
        {"Vf not a number", "0", "0.17", "0.6.6", true, "scan.txt", "message",
         "No peak measured: the Vf setting is not usable.\n'0.6.6' is not a valid floating "
         "point value",
         true},
        {"oxygen not measured", "0", "x", "y", false, "scan.txt", "status",
         "Oxygen peak not measured", true},
        {"not a scan file", "0", "0.17", "0.66", true, "notes.txt", "message",
         "Not a scan file: its first word is not AIS.", false},
        {"a file that cannot be read", "0", "0.17", "0.66", true, "missing.txt", "message",
         "The file could not be read: No such file or directory.", false},
    };
    ScanPlot plot;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.dir.Write("scan.txt", PeakScan("S1", 20.0).Text());
        run.dir.Write("notes.txt", "Lab notes\n");
        // After a plot with every part, so that what is left over would show.
        run.settings.SmoothingText = "0";
        plot.ShowAnalysis(Analyse(run, "scan.txt"));
        ASSERT_TRUE(Has<QCPGraph>(plot, "maximum"));

        run.settings.SmoothingText = c.smoothing;
        run.settings.ViText = c.vi;
        run.settings.VfText = c.vf;
        run.settings.OxygenChecked = c.oxygen;
        plot.ShowAnalysis(Analyse(run, c.file));

        EXPECT_EQ(ItemText(plot, c.note), c.text);
        for (const char* graph : {"maximum", "minimum"}) EXPECT_FALSE(Has<QCPGraph>(plot, graph));
        // The windows' names along the top go with their shades.
        for (const char* item : {"peak label", "peak height", "Vi window", "Vf window",
                                 "Vi window name", "Vf window name"})
            EXPECT_FALSE(Has<QCPAbstractItem>(plot, item)) << item;
        EXPECT_EQ(Has<QCPCurve>(plot, "smoothed"), c.smoothed);
        EXPECT_EQ(Has<QCPGraph>(plot, "points"), c.file == "scan.txt");
    }
}

TEST(ScanPlot, AccessibleNameAndDescription) {
    RunFixture run;
    run.settings.SmoothingText = "0";
    run.Add("scan.txt", PeakScan("S7", 20.0));
    ScanPlotPanel panel;
    panel.ShowAnalysis(Analyse(run, "scan.txt"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel.Plot());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Scan plot"));
    EXPECT_EQ(accessible->role(), QAccessible::Chart);
    EXPECT_EQ(accessible->text(QAccessible::Description),
              QStringLiteral("S7: Status OK: a falling step in both windows"));
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The mouse pans and zooms; Full view and a double-click bring back what ShowAnalysis showed,
// windows beside the scan included.
TEST(ScanPlot, ZoomPanAndFullView) {
    RunFixture run;
    run.settings.SmoothingText = "0";
    run.settings.ViText = "5";
    run.settings.VfText = "6";
    run.Add("scan.txt", PeakScan("S1", 20.0));
    ScanPlotPanel panel;
    panel.resize(800, 600);
    panel.show();
    panel.ShowAnalysis(Analyse(run, "scan.txt"));
    ScanPlot* plot = panel.Plot();
    const QCPRange x = plot->xAxis->range();
    const QCPRange y = plot->yAxis->range();
    // The scan runs from 0 to 1 V; the Vf window reaches 6.15 V.
    EXPECT_LE(x.lower, 0.0);
    EXPECT_GE(x.upper, 6.15f);

    const QPoint centre = plot->axisRect()->rect().center();
    SendMouse(plot, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    SendMouse(plot, QEvent::MouseMove, centre + QPoint(100, 0), Qt::LeftButton);
    SendMouse(plot, QEvent::MouseButtonRelease, centre + QPoint(100, 0), Qt::NoButton);
    EXPECT_LT(plot->xAxis->range().lower, x.lower);
    EXPECT_EQ(plot->xAxis->range().size(), x.size());

    QWheelEvent wheel(centre, plot->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &wheel);
    EXPECT_LT(plot->xAxis->range().size(), x.size());
    EXPECT_LT(plot->yAxis->range().size(), y.size());

    panel.Buttons()->FullView()->click();
    EXPECT_EQ(plot->xAxis->range(), x);
    EXPECT_EQ(plot->yAxis->range(), y);

    plot->xAxis->setRange(0.2, 0.3);
    SendMouse(plot, QEvent::MouseButtonDblClick, centre, Qt::LeftButton);
    EXPECT_EQ(plot->xAxis->range(), x);
}

}  // namespace
}  // namespace kelmarin
