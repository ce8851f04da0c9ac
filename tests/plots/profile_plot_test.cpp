// SPDX-License-Identifier: GPL-3.0-or-later
// The profile against the plot report of the same run: each sample's AVG with its SE or SD, its
// kept replicates as the summary report writes them, along Aux1 or the sample number, and the
// depth option.
#include "plots/profile_plot.h"

#include <QAccessible>
#include <QImage>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plots/profile_window.h"
#include "tests/plots/plot_parts.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::Find;
using test_support::GraphPoints;
using test_support::Has;
using test_support::Lines;
using test_support::Number;
using test_support::PeakScan;
using test_support::Points;
using test_support::RecordCollector;
using test_support::RunFixture;
using test_support::SampleBytes;
using test_support::Words;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

std::vector<double> Errors(const ProfilePlot& plot) {
    std::vector<double> errors;
    const auto* bars = Find<QCPErrorBars>(plot, "error bars");
    if (bars == nullptr) return errors;
    for (const QCPErrorBarsData& bar : *bars->data()) {
        EXPECT_EQ(bar.errorMinus, bar.errorPlus);
        errors.push_back(bar.errorPlus);
    }
    return errors;
}

// The nine samples, three samples of three replicates, the first of each left out.
TEST(ProfilePlot, PointsAreThePlotReportsLines) {
    RunFixture run;
    run.settings.SmoothingText = "9";
    for (const char* name :
         {"st01_r1.txt", "st01_r2.txt", "st01_r3.txt", "st02_r1.txt", "st02_r2.txt", "st02_r3.txt",
          "st03_r1.txt", "st03_r2.txt", "st03_r3.txt"}) {
        run.Add(name, SampleBytes(name));
    }
    RecordCollector sink;
    ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
    const std::vector<std::string> plot_lines = Lines(run.Plot());
    const std::vector<std::string> summary_lines = Lines(run.SummaryBody());
    ASSERT_EQ(plot_lines.size(), 3u);

    Points averages, replicates;
    std::vector<double> standard_errors, standard_deviations;
    for (std::size_t sample = 0; sample < 3; ++sample) {
        const std::vector<std::string> fields = Fields(plot_lines[sample]);
        const double position = static_cast<double>(sample + 1);
        averages.emplace_back(position, Number(fields[2]));
        standard_deviations.push_back(Number(fields[3]));
        standard_errors.push_back(Number(fields[4]));
        for (std::size_t replicate = 1; replicate < 3; ++replicate) {
            const std::string o2 = Words(summary_lines[sample * 3 + replicate])[8];
            replicates.emplace_back(position, Number(o2));
        }
    }

    ProfileWindow window;
    window.ShowRun(sink.records);
    const ProfilePlot& plot = *window.Plot();
    EXPECT_EQ(GraphPoints(Find<QCPGraph>(plot, "averages")), averages);
    EXPECT_EQ(GraphPoints(Find<QCPGraph>(plot, "replicates")), replicates);
    EXPECT_EQ(Errors(plot), standard_errors);
    EXPECT_EQ(plot.SampleAxis()->label(), QStringLiteral("Sample"));

    window.StandardDeviation()->click();
    EXPECT_EQ(Errors(plot), standard_deviations);
    EXPECT_EQ(GraphPoints(Find<QCPGraph>(plot, "averages")), averages);
    window.StandardError()->click();
    EXPECT_EQ(Errors(plot), standard_errors);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.Plot());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Profile plot"));
    EXPECT_EQ(accessible->role(), QAccessible::Chart);
}

struct AxisCase {
    std::string name;
    std::vector<std::string> aux1;
    // (position, AVG) of each sample, along the axis.
    Points averages;
    QString label;
};

// Samples of two replicates, none left out: sample k has O2 values 10k - 1 and 10k + 1, so its
// AVG, 10k, says which sample stands where.
TEST(ProfilePlot, SamplesStandAtTheirAux1WhenEveryOneIsANumber) {
    const std::vector<AxisCase> cases = {
        {"depths, not in order",
         {"28.0", "0.5", "12.5"},
         {{0.5, 20}, {12.5, 30}, {28.0, 10}},
         QStringLiteral("Aux1")},
        {"signs and exponents",
         {"-1.5", "+2", "3e1"},
         {{-1.5, 10}, {2, 20}, {30, 30}},
         QStringLiteral("Aux1")},
        {"two samples at one depth keep their order",
         {"5", "1", "5"},
         {{1, 20}, {5, 10}, {5, 30}},
         QStringLiteral("Aux1")},
        {"one Aux1 is not a number",
         {"28.0", "St02", "12.5"},
         {{1, 10}, {2, 20}, {3, 30}},
         QStringLiteral("Sample")},
        {"a decimal comma is not a number here",
         {"1", "2,5", "3"},
         {{1, 10}, {2, 20}, {3, 30}},
         QStringLiteral("Sample")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.settings.ReplicatesText = "2";
        run.settings.OmitText = "0";
        for (std::size_t k = 0; k < c.aux1.size(); ++k) {
            const double average = 10.0 * static_cast<double>(k + 1);
            for (double height : {average - 1, average + 1}) {
                test_support::ScanFile scan = PeakScan("S", height);
                scan.aux1 = c.aux1[k];
                run.Add("f" + std::to_string(run.settings.FileNames.size()), scan);
            }
        }
        RecordCollector sink;
        ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
        ProfilePlot plot;
        plot.ShowProfile(ProfileOfRun(sink.records), ProfileView{});
        EXPECT_EQ(GraphPoints(Find<QCPGraph>(plot, "averages")), c.averages);
        // Each SE stays with its own sample: 1.0 for every one here.
        EXPECT_EQ(Errors(plot), (std::vector<double>{1.0, 1.0, 1.0}));
        EXPECT_EQ(plot.SampleAxis()->label(), c.label);
    }
}

// Two samples of two replicates, 9 and 11 nA, then 19 and 21: AVG 10 and 20, SE 1 each.
std::vector<FileRecord> TwoSamplesOfTwo() {
    RunFixture run;
    run.settings.ReplicatesText = "2";
    run.settings.OmitText = "0";
    for (double height : {9.0, 11.0, 19.0, 21.0})
        run.Add(std::to_string(height), PeakScan("S", height));
    RecordCollector sink;
    EXPECT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
    return sink.records;
}

TEST(ProfilePlot, DepthGrowsDownwards) {
    const std::vector<FileRecord> records = TwoSamplesOfTwo();
    ProfileWindow window;
    window.ShowRun(records);
    const ProfilePlot& plot = *window.Plot();
    const Points averages = {{1, 10}, {2, 20}};

    for (bool downwards : {true, false}) {
        SCOPED_TRACE(downwards ? "downwards" : "across");
        window.DepthDownwards()->setChecked(downwards);
        const auto* graph = Find<QCPGraph>(plot, "averages");
        ASSERT_NE(graph, nullptr);
        QCPAxis* samples = downwards ? plot.yAxis : plot.xAxis;
        QCPAxis* values = downwards ? plot.xAxis : plot.yAxis;
        EXPECT_EQ(graph->keyAxis(), samples);
        EXPECT_EQ(graph->valueAxis(), values);
        EXPECT_EQ(Find<QCPErrorBars>(plot, "error bars")->keyAxis(), samples);
        EXPECT_EQ(samples->rangeReversed(), downwards);
        EXPECT_FALSE(values->rangeReversed());
        EXPECT_EQ(samples->label(), QStringLiteral("Sample"));
        EXPECT_EQ(values->label(), QStringLiteral("O2 (nA)"));
        EXPECT_EQ(GraphPoints(graph), averages);
        // The full view takes in both samples, whichever way the axes run.
        EXPECT_TRUE(samples->range().contains(1.0) && samples->range().contains(2.0));
        EXPECT_TRUE(values->range().contains(9.0) && values->range().contains(21.0));
    }
}

// A replicate's ring: dark grey. An error bar and its cap: blue, however the edges of their
// thin lines blend with the white ground.
bool RingColour(QRgb pixel) {
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return high - low < 16 && high < 144;
}

bool CapColour(QRgb pixel) {
    return qBlue(pixel) - qRed(pixel) > 60;
}

// Whether some pixel of `image` between `inner` and `outer` pixels from `centre`, on the side
// `direction` points to, is of the colour `is`.
bool ColourNear(const QImage& image, QPointF centre, QPointF direction, double inner, double outer,
                bool (*is)(QRgb)) {
    for (double distance = inner; distance <= outer; distance += 0.5) {
        for (double across = -1.0; across <= 1.0; across += 1.0) {
            const QPointF at =
                centre + direction * distance + QPointF(-direction.y(), direction.x()) * across;
            const QPoint pixel = at.toPoint();
            if (image.valid(pixel) && is(image.pixel(pixel))) return true;
        }
    }
    return false;
}

// Of two replicates, AVG +- SE ends exactly at both values. In the picture, each replicate's ring
// shows around its place, where the cap of its error bar lies, and the cap shows on both sides
// of the ring, whichever way the samples run.
TEST(ProfilePlot, ReplicatesOnTheErrorBarsCapsStayVisible) {
    const std::vector<FileRecord> records = TwoSamplesOfTwo();
    for (bool downwards : {false, true}) {
        SCOPED_TRACE(downwards ? "downwards" : "across");
        ProfilePlot plot;
        ProfileView view;
        view.DepthDownwards = downwards;
        plot.ShowProfile(ProfileOfRun(records), view);
        ASSERT_EQ(Errors(plot), (std::vector<double>{1.0, 1.0}));
        const QImage image = plot.toPixmap(1000, 650).toImage();
        // Along the error bar, and along its cap.
        const QPointF along = downwards ? QPointF(1, 0) : QPointF(0, 1);
        const QPointF across = downwards ? QPointF(0, 1) : QPointF(1, 0);
        for (const auto& [sample, value] : GraphPoints(Find<QCPGraph>(plot, "replicates"))) {
            SCOPED_TRACE(value);
            const double s = plot.SampleAxis()->coordToPixel(sample);
            const double v = plot.ValueAxis()->coordToPixel(value);
            const QPointF centre = downwards ? QPointF(v, s) : QPointF(s, v);
            for (const QPointF& side : {along, -along}) {
                EXPECT_TRUE(ColourNear(image, centre, side, 3.0, 5.0, RingColour))
                    << "no ring at " << side.x() << "," << side.y();
            }
            for (const QPointF& side : {across, -across}) {
                EXPECT_TRUE(ColourNear(image, centre, side, 5.5, 7.5, CapColour))
                    << "no cap at " << side.x() << "," << side.y();
            }
        }
    }
}

// One sample: both axes still show a range around it.
TEST(ProfilePlot, OneSampleIsInView) {
    RunFixture run;
    run.settings.ReplicatesText = "2";
    run.settings.OmitText = "0";
    run.Add("a", PeakScan("S", 9.0));
    run.Add("b", PeakScan("S", 9.0));
    RecordCollector sink;
    ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
    ProfilePlot plot;
    plot.ShowProfile(ProfileOfRun(sink.records), ProfileView{});
    EXPECT_EQ(GraphPoints(Find<QCPGraph>(plot, "averages")), (Points{{1, 9}}));
    for (QCPAxis* axis : {plot.SampleAxis(), plot.ValueAxis()}) {
        EXPECT_GT(axis->range().size(), 0.0);
        EXPECT_TRUE(axis->range().contains(axis == plot.SampleAxis() ? 1.0 : 9.0));
    }
}

// The title counts the samples: "1 sample", otherwise "samples".
TEST(ProfilePlot, TitleCountsTheSamples) {
    struct Case {
        int samples;
        std::string title;
    };
    const std::vector<Case> cases = {
        {0, "O2 of 0 samples: AVG \u00b1 SE, kept replicates as rings"},
        {1, "O2 of 1 sample: AVG \u00b1 SE, kept replicates as rings"},
        {2, "O2 of 2 samples: AVG \u00b1 SE, kept replicates as rings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        RunFixture run;
        run.settings.ReplicatesText = "2";
        run.settings.OmitText = "0";
        for (int file = 0; file < 2 * c.samples; ++file)
            run.Add("f" + std::to_string(file), PeakScan("S", 9.0 + file));
        RecordCollector sink;
        ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
        ProfilePlot plot;
        plot.ShowProfile(ProfileOfRun(sink.records), ProfileView{});
        EXPECT_EQ(test_support::ItemText(plot, "title"), c.title);
    }
}

TEST(ProfilePlot, RunWithoutACompletedSample) {
    RunFixture run;
    run.Add("a", PeakScan("S", 9.0));
    run.Add("b", PeakScan("S", 11.0));
    RecordCollector sink;
    ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
    ProfilePlot plot;
    plot.ShowProfile(ProfileOfRun(sink.records), ProfileView{});
    EXPECT_EQ(test_support::ItemText(plot, "message"),
              "No sample was completed: there are no statistics to plot.");
    EXPECT_FALSE(Has<QCPGraph>(plot, "averages"));
}

}  // namespace
}  // namespace kelmarin
