// SPDX-License-Identifier: GPL-3.0-or-later
// The scan plot's windows' names and peak labels for five analytes whose windows lie close
// together, at the sizes the windows and the pictures draw it: no text covers another, the names
// stand between the legend and the plotted area, and the labels stay inside it. A long name is
// cut, and what is out of view after a zoom has no label.
#include <QApplication>
#include <QLineF>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "plots/label_layout.h"
#include "plots/scan_plot.h"
#include "tests/plots/plot_parts.h"
#include "tests/plots/two_peak_scan.h"

namespace kelmarin {
namespace {

using test_support::RunFixture;
using test_support::SecondVf;
using test_support::SecondVi;
using test_support::TwoPeakScan;

PeakRowTexts Row(const std::string& name, const std::string& vi, const std::string& vf) {
    return {true, name, vi, vf, {"", ""}, {}};
}

// Oxygen and four more, two on each peak of TwoPeakScan, their windows a few hundredths of a volt
// apart: the heights, and so the labels' places, coincide.
ScanAnalysis FiveAnalytes(const std::string& long_name = "Mn2+") {
    RunFixture run;
    run.dir.Write("scan.txt", TwoPeakScan("S1", 20.0, 7.5).Text());
    run.settings.SmoothingText = "0";
    run.settings.OtherPeaks = {Row("Hydrogen peroxide", "0.19", "0.64"),
                               Row(long_name, "0.2", "0.62"), Row("HS-", SecondVi, SecondVf),
                               Row("FeS", "1.19", "1.64")};
    const auto state = std::make_unique<EngineState>();
    return AnalyseScanFile(run.dir.str() + "/scan.txt", run.settings, ".", *state);
}

QRectF Box(const QCPItemText& text) {
    return QRectF(text.topLeft->pixelPosition(), text.bottomRight->pixelPosition()).normalized();
}

std::vector<const QCPItemText*> Texts(const QCustomPlot& plot, const QString& part) {
    std::vector<const QCPItemText*> texts;
    for (const QCPItemText* text : plot.findChildren<QCPItemText*>()) {
        if (text->objectName().startsWith(part)) texts.push_back(text);
    }
    return texts;
}

// Every pair of the texts apart, each within `room`; the names visible as the plot draws them.
void ExpectApartWithin(const std::vector<const QCPItemText*>& texts, const QRectF& room) {
    for (std::size_t a = 0; a < texts.size(); ++a) {
        SCOPED_TRACE(texts[a]->objectName().left(40).toStdString());
        EXPECT_TRUE(texts[a]->visible());
        const QRectF box = Box(*texts[a]);
        EXPECT_TRUE(room.contains(box))
            << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        for (std::size_t b = a + 1; b < texts.size(); ++b)
            EXPECT_FALSE(box.intersects(Box(*texts[b])))
                << texts[b]->objectName().left(40).toStdString();
    }
}

double Distance(const QRectF& box, QPointF point) {
    const double dx = std::max({box.left() - point.x(), 0.0, point.x() - box.right()});
    const double dy = std::max({box.top() - point.y(), 0.0, point.y() - box.bottom()});
    return std::hypot(dx, dy);
}

// Each label beside the middle of its height, or tied to it by a line that runs from there to
// the label.
void ExpectTiedToItsHeight(const ScanPlot& plot, const QCPItemText& label) {
    const QString suffix = label.objectName().mid(QStringLiteral("peak label").size());
    SCOPED_TRACE(suffix.left(40).toStdString());
    const auto* height = plot.findChild<QCPItemLine*>(QStringLiteral("peak height") + suffix);
    const auto* line = plot.findChild<QCPItemLine*>(QStringLiteral("peak label line") + suffix);
    ASSERT_NE(height, nullptr);
    ASSERT_NE(line, nullptr);
    const QPointF middle = (height->start->pixelPosition() + height->end->pixelPosition()) / 2;
    const QRectF box = Box(label);
    if (Distance(box, middle) <= 7.0) return;
    ASSERT_TRUE(line->visible()) << Distance(box, middle);
    EXPECT_LE(QLineF(line->start->pixelPosition(), middle).length(), 1.0);
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(line->end->pixelPosition()));
}

// The names above the plotted area and under the legend; the labels inside the plotted area.
void ExpectLaidOut(const ScanPlot& plot, const QRect& picture) {
    const std::vector<const QCPItemText*> names = Texts(plot, QStringLiteral("V"));
    const std::vector<const QCPItemText*> labels = Texts(plot, QStringLiteral("peak label"));
    ASSERT_EQ(names.size(), 10u);
    ASSERT_EQ(labels.size(), 5u);
    const QRect area = plot.axisRect()->rect();
    const QRectF band(picture.left(), plot.legend->outerRect().bottom(), picture.width(),
                      area.top() - plot.legend->outerRect().bottom());
    {
        SCOPED_TRACE("window names");
        ExpectApartWithin(names, band);
    }
    {
        SCOPED_TRACE("peak labels");
        ExpectApartWithin(labels, area);
        for (const QCPItemText* label : labels) ExpectTiedToItsHeight(plot, *label);
    }
}

struct SizeCase {
    std::string name;
    QSize size;
};

// The plots' sizes in the program: the pictures, the review screen's plot window as it opens,
// and the viewer's plot beside the text.
const std::vector<SizeCase> Sizes = {
    {"the picture of --plots and Save picture", {1000, 650}},
    {"the review screen's plot window", {700, 470}},
    {"the viewer's plot", {512, 370}},
};

TEST(ScanPlotLabels, NoneCoversAnotherOrLeavesItsArea) {
    ScanPlot plot;
    plot.ShowAnalysis(FiveAnalytes());
    for (const SizeCase& c : Sizes) {
        SCOPED_TRACE(c.name);
        // Drawn off screen at that size, as a picture is: the layout is the picture's until the
        // next drawing.
        ASSERT_FALSE(plot.toPixmap(c.size.width(), c.size.height()).isNull());
        ExpectLaidOut(plot, QRect(QPoint(0, 0), c.size));
    }
}

// On screen, after the window has been made larger and smaller again.
TEST(ScanPlotLabels, FollowTheWindowsSize) {
    ScanPlot plot;
    plot.ShowAnalysis(FiveAnalytes());
    plot.show();
    for (const SizeCase& c : Sizes) {
        SCOPED_TRACE(c.name);
        plot.resize(c.size);
        QApplication::processEvents();
        plot.replot();
        ExpectLaidOut(plot, plot.rect());
    }
}

// A name of 120 KB: the labels show its first 60 characters and "…", and still fit.
TEST(ScanPlotLabels, ALongNameIsCutAndFits) {
    const std::string name = std::string(120 * 1024, 'M');
    ScanPlot plot;
    plot.ShowAnalysis(FiveAnalytes(name));
    ASSERT_FALSE(plot.toPixmap(1000, 650).isNull());
    ExpectLaidOut(plot, QRect(0, 0, 1000, 650));
    const std::string label = test_support::ItemText(plot, ("peak label " + name).c_str());
    EXPECT_LT(label.size(), 200u);
    EXPECT_NE(label.find("\u2026"), std::string::npos) << label;
}

// Zoomed onto the second peak: the first peak's names and labels are out of view and not drawn;
// the second's stay apart within the plot.
TEST(ScanPlotLabels, WhatIsOutOfViewHasNoLabel) {
    ScanPlot plot;
    plot.ShowAnalysis(FiveAnalytes());
    plot.xAxis->setRange(1.0, 2.0);
    ASSERT_FALSE(plot.toPixmap(1000, 650).isNull());
    for (const char* hidden : {"Vi window name", "Vf window name", "peak label",
                               "peak label Hydrogen peroxide", "peak label Mn2+"}) {
        SCOPED_TRACE(hidden);
        const auto* text = test_support::Find<QCPItemText>(plot, hidden);
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->visible());
    }
    std::vector<const QCPItemText*> shown;
    for (const char* name :
         {"Vi window name HS-", "Vf window name HS-", "Vi window name FeS", "Vf window name FeS"})
        shown.push_back(test_support::Find<QCPItemText>(plot, name));
    ExpectApartWithin(shown, QRectF(0, 0, 1000, plot.axisRect()->rect().top()));
    ExpectApartWithin({test_support::Find<QCPItemText>(plot, "peak label HS-"),
                       test_support::Find<QCPItemText>(plot, "peak label FeS")},
                      plot.axisRect()->rect());
}

// Eight analytes measured between the same two windows, far past the scan: sixteen names over
// one place, and a status and flags for each. The names take at most a quarter of the plot's
// height, those that find no row there are not drawn, and what is drawn keeps apart; the
// headings take another quarter at most; the plotted area keeps the rest.
TEST(ScanPlotLabels, ManyNamesInOnePlaceLeaveThePlotItsRoom) {
    RunFixture run;
    run.dir.Write("scan.txt", TwoPeakScan("S1", 20.0, 7.5).Text());
    for (int k = 1; k <= 8; ++k)
        run.settings.OtherPeaks.push_back(Row("X" + std::to_string(k), "5", "6"));
    const auto state = std::make_unique<EngineState>();
    ScanPlot plot;
    plot.ShowAnalysis(AnalyseScanFile(run.dir.str() + "/scan.txt", run.settings, ".", *state));
    for (const SizeCase& c : Sizes) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(plot.toPixmap(c.size.width(), c.size.height()).isNull());
        const QRect area = plot.axisRect()->rect();
        EXPECT_GE(area.height(), c.size.height() / 6) << area.height();
        // Every analyte is flagged: the headings say how many lines they leave out.
        EXPECT_TRUE(test_support::ItemText(plot, "flags").ends_with("more lines"))
            << test_support::ItemText(plot, "flags");
        std::vector<const QCPItemText*> shown;
        for (const QCPItemText* name : Texts(plot, QStringLiteral("V"))) {
            if (name->visible()) shown.push_back(name);
        }
        EXPECT_FALSE(shown.empty());
        ExpectApartWithin(shown, QRectF(0, 0, c.size.width(), area.top()));
    }
}

// A room that what stands around the plot has squeezed to nothing: every label still gets a
// place, moved into the room as far as it goes.
TEST(LabelPlaces, ARoomWithoutHeightStillPlacesEveryLabel) {
    const std::vector<PointLabel> labels = {
        {QPointF(10, 10), QSizeF(30, 12), PointLabel::Side::Beside},
        {QPointF(20, 10), QSizeF(30, 12), PointLabel::Side::Below},
    };
    for (const QRectF& room : {QRectF(0, 0, 100, 0), QRectF(0, 0, 100, -40)}) {
        SCOPED_TRACE(room.height());
        const std::vector<LabelPlace> places = PlaceLabels(labels, room, 2.0);
        ASSERT_EQ(places.size(), labels.size());
        for (const LabelPlace& place : places) EXPECT_EQ(place.rect.top(), room.top());
    }
}

}  // namespace
}  // namespace kelmarin
