// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/scan_plot.h"

#include <algorithm>

#include "engine/number_format.h"
#include "plots/analyte_palette.h"
#include "plots/flag_texts.h"
#include "plots/peak_texts.h"
#include "plots/qt_conversions.h"

namespace kelmarin {
namespace {

const QColor PointColour(120, 120, 120);
const QColor SmoothedColour(31, 90, 180);
const QColor ViColour(46, 139, 87);
const QColor VfColour(214, 120, 20);
const QColor PeakColour(190, 30, 45);
// Dark enough on white for small text.
const QColor FlagColour(160, 20, 20);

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

bool HasOtherAnalytes(const ScanAnalysis& analysis) {
    return std::any_of(analysis.Peaks.begin(), analysis.Peaks.end(),
                       [](const AnalytePeak& peak) { return !peak.Of.IsOxygen; });
}

// Oxygen as the summary report measured it, with its concentration when the run calibrates it.
AnalytePeak OxygenAsMeasured(const ScanAnalysis& analysis) {
    AnalytePeak peak;
    peak.Of.Name = OxygenName;
    peak.Of.IsOxygen = true;
    peak.Value.Peak = analysis.Peak;
    peak.Value.Height = analysis.Peak.PeakHeight;
    for (const AnalytePeak& measured : analysis.Peaks) {
        if (measured.Of.IsOxygen) peak.Value.Concentration = measured.Value.Concentration;
    }
    peak.ViWindow = analysis.ViWindow;
    peak.VfWindow = analysis.VfWindow;
    peak.Maximum = analysis.Maximum;
    peak.Minimum = analysis.Minimum;
    peak.Status = analysis.Status;
    return peak;
}

}  // namespace

// How one analyte's parts are named and coloured.
struct ScanPlot::PeakLook {
    // After each part's object name: nothing for oxygen.
    QString suffix;
    QString vi_tick;
    QString vf_tick;
    QColor vi;
    QColor vf;
    // The maximum, the peak height and the label.
    QColor peak;
    QColor minimum;
    // The markers' entries in the legend; none when empty.
    QString maximum_legend;
    QString minimum_legend;
    // Behind the label, so that it reads over the curve and the other analytes' windows.
    QBrush label_backing = Qt::NoBrush;
};

ScanPlot::ScanPlot(QWidget* parent)
    : ExplorablePlot(parent),
      title_(AddHeading(QStringLiteral("title"), 12, true)),
      subtitle_(AddHeading(QStringLiteral("subtitle"), 9, false)),
      status_(AddHeading(QStringLiteral("status"), 9, false)),
      flags_(AddHeading(QStringLiteral("flags"), 9, false)),
      window_names_(new QCPAxisTickerText) {
    setAccessibleName(QStringLiteral("Scan plot"));
    flags_->setTextColor(FlagColour);
    xAxis->setLabel(QStringLiteral("Potential, sign inverted (V)"));
    yAxis->setLabel(QStringLiteral("Current (nA)"));
    AddLegendRow();
    legend->setObjectName(QStringLiteral("legend"));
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
        ShowFullView();
        return;
    }
    ShowPoints(analysis);
    if (analysis.FailedSetting != ScanAnalysis::Setting::None) {
        status_->setText(QStringLiteral("No peak measured"));
        ShowMessage(QStringLiteral("No peak measured: the %1 setting is not usable.\n%2")
                        .arg(SettingName(analysis.FailedSetting), Text(analysis.Failure)));
        setAccessibleDescription(title_->text() + QStringLiteral(": no peak measured"));
    } else if (HasOtherAnalytes(analysis)) {
        ShowEveryAnalyte(analysis);
    } else {
        ShowOxygenAlone(analysis);
    }
    ShowProblems(analysis);
    ShowFlags(analysis);
    SetFullViewExtent(windows_);
    ShowFullView();
}

void ScanPlot::Clear() {
    clearPlottables();
    clearItems();
    status_->setText(QString());
    flags_->setText(QString());
    window_names_->clear();
    xAxis2->setVisible(false);
    windows_.clear();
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

// Oxygen alone: each window in its own colour, the points named by what they are.
void ScanPlot::ShowOxygenAlone(const ScanAnalysis& analysis) {
    if (!analysis.Measured) {
        status_->setText(QStringLiteral("Oxygen peak not measured"));
        setAccessibleDescription(title_->text() + QStringLiteral(": no peak measured"));
        return;
    }
    const PeakLook look{QString(),
                        QStringLiteral("Vi window"),
                        QStringLiteral("Vf window"),
                        ViColour,
                        VfColour,
                        PeakColour,
                        ViColour,
                        QStringLiteral("Chosen maximum"),
                        QStringLiteral("Chosen minimum")};
    ShowPeak(OxygenAsMeasured(analysis), look);
    const QString status = StatusText(analysis.Status, analysis.Maximum, analysis.Minimum);
    // In words above the plot, where they hide no point, however close the two points lie.
    status_->setText(status + QStringLiteral("\n") +
                     ChoiceText(analysis.Minimum, QStringLiteral("Vi"), QStringLiteral("minimum")) +
                     QStringLiteral("    ") +
                     ChoiceText(analysis.Maximum, QStringLiteral("Vf"), QStringLiteral("maximum")));
    setAccessibleDescription(title_->text() + QStringLiteral(": ") + status);
}

// Several analytes: each in its colour, named by the legend.
void ScanPlot::ShowEveryAnalyte(const ScanAnalysis& analysis) {
    QStringList lines;
    QStringList values;
    if (!analysis.Measured) lines << QStringLiteral("Oxygen peak not measured");
    for (std::size_t place = 0; place < analysis.Peaks.size(); ++place) {
        const AnalytePeak& peak = analysis.Peaks[place];
        const QString name = Text(peak.Of.Name);
        const QColor colour = AnalyteColour(place);
        const PeakLook look{peak.Of.IsOxygen ? QString() : QStringLiteral(" ") + name,
                            QStringLiteral("Vi %1").arg(name),
                            QStringLiteral("Vf %1").arg(name),
                            colour,
                            colour,
                            colour,
                            colour,
                            LegendText(peak),
                            QString(),
                            QColor(255, 255, 255, 200)};
        ShowPeak(peak, look);
        lines << PeakChoiceLine(peak);
        values << PeakValueText(peak);
    }
    status_->setText(lines.join(QStringLiteral("\n")));
    setAccessibleDescription(title_->text() + QStringLiteral(": ") +
                             values.join(QStringLiteral("; ")));
}

void ScanPlot::ShowPeak(const AnalytePeak& peak, const PeakLook& look) {
    ShowWindow(peak.ViWindow, QStringLiteral("Vi window") + look.suffix, look.vi_tick, look.vi);
    ShowWindow(peak.VfWindow, QStringLiteral("Vf window") + look.suffix, look.vf_tick, look.vf);
    if (peak.Value.Height) {
        ShowPeakHeight(peak, look);
    } else {
        ShowNoPoint(peak, look);
    }
    // Oxygen's unchosen point stands where the summary report takes its current from.
    const bool oxygen = peak.Of.IsOxygen;
    ShowChoice(peak.Maximum, oxygen, QStringLiteral("maximum") + look.suffix, look.maximum_legend,
               look.peak, QCPScatterStyle::ssTriangleInverted);
    ShowChoice(peak.Minimum, oxygen, QStringLiteral("minimum") + look.suffix, look.minimum_legend,
               look.minimum, QCPScatterStyle::ssTriangle);
}

void ScanPlot::ShowWindow(const PotentialWindow& window, const QString& name, const QString& tick,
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

    window_names_->addTick((static_cast<double>(window.Lower) + window.Upper) / 2, tick);
    xAxis2->setVisible(true);
    windows_.emplace_back(window.Lower, window.Upper);
}

void ScanPlot::ShowChoice(const PointChoice& point, bool draw_unchosen, const QString& name,
                          const QString& entry, const QColor& colour,
                          QCPScatterStyle::ScatterShape shape) {
    QCPGraph* marker = addGraph();
    marker->setObjectName(name);
    marker->setName(entry);
    if (entry.isEmpty()) marker->removeFromLegend();
    marker->setLineStyle(QCPGraph::lsNone);
    marker->setScatterStyle(QCPScatterStyle(shape, QPen(colour.darker(), 1.5), colour, 11));
    if (draw_unchosen || Chosen(point)) {
        marker->setData({static_cast<double>(point.Potential)},
                        {static_cast<double>(point.Current)});
    }
}

void ScanPlot::ShowPeakHeight(const AnalytePeak& peak, const PeakLook& look) {
    const double max_potential = peak.Maximum.Potential;
    const double max_current = peak.Maximum.Current;
    const double min_current = peak.Minimum.Current;

    auto* level = new QCPItemLine(this);
    level->setObjectName(QStringLiteral("minimum level") + look.suffix);
    level->setPen(QPen(look.peak, 1, Qt::DashLine));
    level->start->setCoords(peak.Minimum.Potential, min_current);
    level->end->setCoords(max_potential, min_current);

    auto* height = new QCPItemLine(this);
    height->setObjectName(QStringLiteral("peak height") + look.suffix);
    height->setPen(QPen(look.peak, 1.5));
    height->setTail(QCPLineEnding::esBar);
    height->setHead(QCPLineEnding::esSpikeArrow);
    height->start->setCoords(max_potential, min_current);
    height->end->setCoords(max_potential, max_current);

    auto* label = new QCPItemText(this);
    label->setObjectName(QStringLiteral("peak label") + look.suffix);
    label->position->setCoords(max_potential, (max_current + min_current) / 2);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setPadding(QMargins(8, 2, 2, 2));
    label->setColor(look.peak);
    label->setBrush(look.label_backing);
    label->setFont(QFont(font().family(), 10, QFont::Bold));
    label->setText(PeakValueText(peak));
}

// No height to draw: the label says so at the top of the Vf window, where the maximum was
// looked for.
void ScanPlot::ShowNoPoint(const AnalytePeak& peak, const PeakLook& look) {
    auto* label = new QCPItemText(this);
    label->setObjectName(QStringLiteral("peak label") + look.suffix);
    label->position->setTypeX(QCPItemPosition::ptPlotCoords);
    label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    label->position->setCoords((static_cast<double>(peak.VfWindow.Lower) + peak.VfWindow.Upper) / 2,
                               0.02);
    label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setPadding(QMargins(2, 2, 2, 2));
    label->setColor(look.peak);
    label->setBrush(look.label_backing);
    label->setFont(QFont(font().family(), 10, QFont::Bold));
    label->setText(PeakValueText(peak));
}

// Rows of the peak table the analysis could not measure, one sentence each, under the status.
void ScanPlot::ShowProblems(const ScanAnalysis& analysis) {
    if (analysis.PeakProblems.empty()) return;
    QStringList lines;
    if (!status_->text().isEmpty()) lines << status_->text();
    for (const std::string& problem : analysis.PeakProblems) lines << Text(problem);
    status_->setText(lines.join(QStringLiteral("\n")));
}

// Flags are warnings: said in words under the status, in the colour of a warning, and read
// out with the rest of the description.
void ScanPlot::ShowFlags(const ScanAnalysis& analysis) {
    const QString flags = FlagsHeading(analysis);
    if (flags.isEmpty()) return;
    flags_->setText(flags);
    setAccessibleDescription(accessibleDescription() + QStringLiteral(". ") + flags);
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
