// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/scan_plot.h"

#include <algorithm>

#include "engine/number_format.h"
#include "plots/qt_conversions.h"

namespace kelmarin {
namespace {

const QColor PointColour(120, 120, 120);
const QColor SmoothedColour(31, 90, 180);
const QColor ViColour(46, 139, 87);
const QColor VfColour(214, 120, 20);
const QColor PeakColour(190, 30, 45);

// The potential as the summary report writes it, in its Vi and Vf columns.
QString ReportedPotential(float potential) {
    return Text(ReportedText(potential));
}

QString SettingName(ScanAnalysis::Setting setting) {
    switch (setting) {
        case ScanAnalysis::Setting::Smoothing:
            return QStringLiteral("smoothing");
        case ScanAnalysis::Setting::Vi:
            return QStringLiteral("Vi");
        case ScanAnalysis::Setting::Vf:
            return QStringLiteral("Vf");
        case ScanAnalysis::Setting::None:
            break;
    }
    return {};
}

// How the status came about, in words.
QString StatusText(const ScanAnalysis& analysis) {
    const bool max = analysis.Maximum.FromFallingStep;
    const bool min = analysis.Minimum.FromFallingStep;
    const QString why = max && min ? QStringLiteral("a falling step in both windows")
                        : min      ? QStringLiteral("no falling step in the Vf window")
                        : max      ? QStringLiteral("no falling step in the Vi window")
                                   : QStringLiteral("no falling step in either window");
    return QStringLiteral("Status %1: %2").arg(Text(analysis.Status).trimmed(), why);
}

QString ChoiceText(const PointChoice& point, const QString& side, const QString& extreme) {
    if (point.Index == NoChoiceIndex && !point.FromFallingStep) {
        return QStringLiteral("%1 %2: no point chosen").arg(side, extreme);
    }
    return QStringLiteral("%1 %2 at %3 V (%4)")
        .arg(side, extreme, ReportedPotential(point.Potential),
             point.FromFallingStep ? QStringLiteral("falling step") : QStringLiteral("fallback"));
}

}  // namespace

ScanPlot::ScanPlot(QWidget* parent)
    : ExplorablePlot(parent),
      title_(AddHeading(QStringLiteral("title"), 12, true)),
      subtitle_(AddHeading(QStringLiteral("subtitle"), 9, false)),
      status_(AddHeading(QStringLiteral("status"), 9, false)),
      window_names_(new QCPAxisTickerText) {
    setAccessibleName(QStringLiteral("Scan plot"));
    xAxis->setLabel(QStringLiteral("Potential, sign inverted (V)"));
    yAxis->setLabel(QStringLiteral("Current (nA)"));
    AddLegendRow();
    xAxis2->setTicker(window_names_);
    xAxis2->setTicks(true);
    xAxis2->setTickLength(0, 0);
    xAxis2->setSubTicks(false);
    xAxis2->setBasePen(Qt::NoPen);
    xAxis2->setTickLabelColor(Qt::darkGray);
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), xAxis2,
            qOverload<const QCPRange&>(&QCPAxis::setRange));
}

void ScanPlot::ShowAnalysis(const ScanAnalysis& analysis) {
    Clear();
    ShowTitle(analysis);
    if (!analysis.IsScan) {
        ShowMessage(analysis.ReadProblem.empty()
                        ? QStringLiteral("Not a scan file: its first word is not AIS.")
                        : QStringLiteral("The file could not be read: %1.")
                              .arg(Text(analysis.ReadProblem)));
        setAccessibleDescription(QStringLiteral("Not scan data file"));
    } else {
        ShowPoints(analysis);
        if (analysis.FailedSetting != ScanAnalysis::Setting::None) {
            status_->setText(QStringLiteral("No peak measured"));
            ShowMessage(QStringLiteral("No peak measured: the %1 setting is not usable.\n%2")
                            .arg(SettingName(analysis.FailedSetting), Text(analysis.Failure)));
        } else if (!analysis.Measured) {
            status_->setText(QStringLiteral("Oxygen peak not measured"));
        } else {
            ShowMeasurement(analysis);
        }
        setAccessibleDescription(
            title_->text() + QStringLiteral(": ") +
            (analysis.Measured ? StatusText(analysis) : QStringLiteral("no peak measured")));
    }
    ShowFullView();
}

void ScanPlot::Clear() {
    clearPlottables();
    clearItems();
    status_->setText(QString());
    window_names_->clear();
    xAxis2->setVisible(false);
    SetFullViewExtent({});
    xAxis->setRange(0.0, 1.0);
    yAxis->setRange(0.0, 1.0);
}

void ScanPlot::ShowTitle(const ScanAnalysis& analysis) {
    if (!analysis.IsScan) {
        title_->setText(QStringLiteral("Not scan data file"));
        subtitle_->setText(QString());
        return;
    }
    const ScanHeader& header = analysis.Header;
    title_->setText(Text(header.FileLabel));
    // One arg() for all: a "%" in a header word is text, not a place for the next argument.
    subtitle_->setText(QStringLiteral("%1  %2    Aux1 %3    Aux2 %4    %5 points")
                           .arg(Text(header.Date), Text(header.Time), Text(header.Aux1),
                                Text(header.Aux2), QString::number(analysis.Potential.size())));
}

void ScanPlot::ShowPoints(const ScanAnalysis& analysis) {
    QCPGraph* points = addGraph();
    points->setObjectName(QStringLiteral("points"));
    points->setName(QStringLiteral("Points"));
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, PointColour, 3));
    points->setData(Values(analysis.Potential), Values(analysis.Current));
    if (analysis.SmoothedCurrent.empty()) return;

    // A curve, not a graph: it joins the points in the order of the scan, whichever way the
    // potential runs. It ends where the smoothing ends: the last h points are not computed, and
    // their zeros drawn as a line would look like a current that drops to nothing.
    const auto count = static_cast<int>(analysis.SmoothedCurrent.size());
    const int computed = std::max(std::min(count, analysis.HalfWidth), count - analysis.HalfWidth);
    auto* smoothed = new QCPCurve(xAxis, yAxis);
    smoothed->setObjectName(QStringLiteral("smoothed"));
    smoothed->setName(QStringLiteral("Smoothed"));
    smoothed->setPen(QPen(SmoothedColour, 2));
    smoothed->setData(Values(analysis.Potential).first(computed),
                      Values(analysis.SmoothedCurrent).first(computed));
}

void ScanPlot::ShowMeasurement(const ScanAnalysis& analysis) {
    ShowWindow(analysis.ViWindow, QStringLiteral("Vi window"), ViColour);
    ShowWindow(analysis.VfWindow, QStringLiteral("Vf window"), VfColour);
    SetFullViewExtent({QCPRange(analysis.ViWindow.Lower, analysis.ViWindow.Upper),
                       QCPRange(analysis.VfWindow.Lower, analysis.VfWindow.Upper)});
    ShowPeakHeight(analysis);
    ShowChoice(analysis.Maximum, QStringLiteral("maximum"), PeakColour,
               QCPScatterStyle::ssTriangleInverted);
    ShowChoice(analysis.Minimum, QStringLiteral("minimum"), ViColour, QCPScatterStyle::ssTriangle);
    // In words above the plot, where they hide no point, however close the two points lie.
    status_->setText(StatusText(analysis) + QStringLiteral("\n") +
                     ChoiceText(analysis.Minimum, QStringLiteral("Vi"), QStringLiteral("minimum")) +
                     QStringLiteral("    ") +
                     ChoiceText(analysis.Maximum, QStringLiteral("Vf"), QStringLiteral("maximum")));
}

void ScanPlot::ShowWindow(const PotentialWindow& window, const QString& name,
                          const QColor& colour) {
    auto* shade = new QCPItemRect(this);
    shade->setObjectName(name);
    shade->setLayer(QStringLiteral("background"));
    for (QCPItemPosition* corner : {shade->topLeft, shade->bottomRight}) {
        corner->setTypeX(QCPItemPosition::ptPlotCoords);
        corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    // Across the whole height, however the view is zoomed.
    shade->topLeft->setCoords(window.Lower, 0.0);
    shade->bottomRight->setCoords(window.Upper, 1.0);
    QColor fill = colour;
    fill.setAlpha(40);
    shade->setBrush(fill);
    shade->setPen(Qt::NoPen);

    window_names_->addTick((static_cast<double>(window.Lower) + window.Upper) / 2, name);
    xAxis2->setVisible(true);
}

void ScanPlot::ShowChoice(const PointChoice& point, const QString& name, const QColor& colour,
                          QCPScatterStyle::ScatterShape shape) {
    QCPGraph* marker = addGraph();
    marker->setObjectName(name);
    marker->setName(QStringLiteral("Chosen %1").arg(name));
    marker->setLineStyle(QCPGraph::lsNone);
    marker->setScatterStyle(QCPScatterStyle(shape, QPen(colour.darker(), 1.5), colour, 11));
    marker->setData({static_cast<double>(point.Potential)}, {static_cast<double>(point.Current)});
}

void ScanPlot::ShowPeakHeight(const ScanAnalysis& analysis) {
    const double max_potential = analysis.Maximum.Potential;
    const double max_current = analysis.Maximum.Current;
    const double min_current = analysis.Minimum.Current;

    auto* level = new QCPItemLine(this);
    level->setObjectName(QStringLiteral("minimum level"));
    level->setPen(QPen(PeakColour, 1, Qt::DashLine));
    level->start->setCoords(analysis.Minimum.Potential, min_current);
    level->end->setCoords(max_potential, min_current);

    auto* height = new QCPItemLine(this);
    height->setObjectName(QStringLiteral("peak height"));
    height->setPen(QPen(PeakColour, 1.5));
    height->setTail(QCPLineEnding::esBar);
    height->setHead(QCPLineEnding::esSpikeArrow);
    height->start->setCoords(max_potential, min_current);
    height->end->setCoords(max_potential, max_current);

    auto* label = new QCPItemText(this);
    label->setObjectName(QStringLiteral("peak label"));
    label->position->setCoords(max_potential, (max_current + min_current) / 2);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setPadding(QMargins(8, 2, 2, 2));
    label->setColor(PeakColour);
    label->setFont(QFont(font().family(), 10, QFont::Bold));
    label->setText(QStringLiteral("O2 %1 nA").arg(Text(ReportedText(analysis.Peak.PeakHeight))));
}

void ScanPlot::ShowMessage(const QString& text) {
    auto* message = new QCPItemText(this);
    message->setObjectName(QStringLiteral("message"));
    message->position->setType(QCPItemPosition::ptAxisRectRatio);
    message->position->setCoords(0.5, 0.5);
    message->setTextAlignment(Qt::AlignLeft);
    message->setPadding(QMargins(6, 4, 6, 4));
    message->setBrush(QColor(255, 255, 255, 220));
    message->setPen(QPen(Qt::gray));
    message->setText(text);
}

}  // namespace kelmarin
