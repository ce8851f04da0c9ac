// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/scan_plot.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "engine/number_format.h"
#include "engine/quoted_excerpt.h"
#include "plots/analyte_palette.h"
#include "plots/flag_texts.h"
#include "plots/label_layout.h"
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

// Between the names and labels, and between them and the edges of their area, in pixels.
constexpr double Gap = 3;
// What an elided text keeps free besides its letters: the padding and a pixel's rounding.
constexpr int Spare = 16;
constexpr int NamePointSize = 9;
const QMargins NamePadding(2, 1, 2, 1);
// A peak label keeps 8 pixels from the height it stands beside.
const QMargins BesidePadding(8, 2, 2, 2);
const QMargins LeftPadding(2, 2, 8, 2);
const QMargins BelowPadding(2, 2, 2, 2);

// The box a text item draws, padding included, in pixels: as QCPItemText measures it.
QSizeF TextBox(const QCPItemText& item) {
    const QRect text =
        QFontMetrics(item.font())
            .boundingRect(0, 0, 0, 0, Qt::TextDontClip | item.textAlignment(), item.text());
    const QMargins padding = item.padding();
    return QSizeF(text.width() + padding.left() + padding.right(),
                  text.height() + padding.top() + padding.bottom());
}

QString SettingCaption(ScanAnalysis::Setting setting) {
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
    peak.Value.At(HeightQuantity) = analysis.Peak.PeakHeight;
    for (const AnalytePeak& measured : analysis.Peaks) {
        if (!measured.Of.IsOxygen) continue;
        peak.Value = measured.Value;
        peak.Value.Peak = analysis.Peak;
        peak.Value.At(HeightQuantity) = analysis.Peak.PeakHeight;
        peak.Of.Baseline = measured.Of.Baseline;
        peak.Baseline = measured.Baseline;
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
      flags_(AddHeading(QStringLiteral("flags"), 9, false)) {
    setAccessibleName(QStringLiteral("Scan plot"));
    flags_->setTextColor(FlagColour);
    xAxis->setLabel(QStringLiteral("Potential, sign inverted (V)"));
    yAxis->setLabel(QStringLiteral("Current (nA)"));
    AddLegendRow();
    legend->setObjectName(QStringLiteral("legend"));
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
        KeepWholeHeadings();
        ShowFullView();
        return;
    }
    ShowPoints(analysis);
    if (analysis.FailedSetting != ScanAnalysis::Setting::None) {
        status_->setText(QStringLiteral("No peak measured"));
        ShowMessage(QStringLiteral("No peak measured: the %1 setting is not usable.\n%2")
                        .arg(SettingCaption(analysis.FailedSetting), Text(analysis.Failure)));
        setAccessibleDescription(title_->text() + QStringLiteral(": no peak measured"));
    } else if (HasOtherAnalytes(analysis)) {
        ShowEveryAnalyte(analysis);
    } else {
        ShowOxygenAlone(analysis);
    }
    ShowProblems(analysis);
    ShowFlags(analysis);
    KeepWholeHeadings();
    SetFullViewExtent(windows_);
    ShowFullView();
}

void ScanPlot::Clear() {
    clearPlottables();
    clearItems();
    status_->setText(QString());
    flags_->setText(QString());
    KeepWholeHeadings();
    window_names_.clear();
    peak_labels_.clear();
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
        // A name of any length, cut where a label can show it.
        const QString shown = Text(ShownName(peak.Of.Name));
        const QColor colour = AnalyteColour(place);
        const PeakLook look{peak.Of.IsOxygen ? QString() : QStringLiteral(" ") + name,
                            QStringLiteral("Vi %1").arg(shown),
                            QStringLiteral("Vf %1").arg(shown),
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
        if (peak.Of.Baseline) values << BaselineLabelText(peak);
    }
    status_->setText(lines.join(QStringLiteral("\n")));
    setAccessibleDescription(title_->text() + QStringLiteral(": ") +
                             values.join(QStringLiteral("; ")));
}

void ScanPlot::ShowPeak(const AnalytePeak& peak, const PeakLook& look) {
    ShowWindow(peak.ViWindow, QStringLiteral("Vi window"), look, look.vi_tick, look.vi);
    ShowWindow(peak.VfWindow, QStringLiteral("Vf window"), look, look.vf_tick, look.vf);
    if (peak.Value.Height()) {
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
    ShowBaseline(peak, look);
}

// The baseline dashed across its windows and the peak region, the area between it and the
// current filled, and the height above it marked at the peak's potential and labelled.
void ScanPlot::ShowBaseline(const AnalytePeak& peak, const PeakLook& look) {
    if (!peak.Of.Baseline) return;
    if (!peak.Baseline) {
        AddPeakLabel(QStringLiteral("baseline label") + look.suffix,
                     QStringLiteral("baseline label line") + look.suffix, BaselineLabelText(peak),
                     look, (static_cast<double>(peak.VfWindow.Lower) + peak.VfWindow.Upper) / 2,
                     0.0, false);
        return;
    }
    const BaselineDrawing& drawn = *peak.Baseline;
    auto* line = new QCPCurve(xAxis, yAxis);
    line->setObjectName(QStringLiteral("baseline") + look.suffix);
    line->setName(QStringLiteral("Baseline") + look.suffix);
    line->removeFromLegend();
    line->setPen(QPen(look.peak, 1.5, Qt::DashLine));
    line->setData(Values(drawn.Potential), Values(drawn.Baseline));

    QCPGraph* under = addGraph();
    under->setObjectName(QStringLiteral("baseline under peak") + look.suffix);
    under->removeFromLegend();
    under->setPen(Qt::NoPen);
    under->setData(Values(drawn.RegionPotential), Values(drawn.RegionBaseline));
    QCPGraph* area = addGraph();
    area->setObjectName(QStringLiteral("peak area") + look.suffix);
    area->removeFromLegend();
    area->setPen(Qt::NoPen);
    QColor fill = look.peak;
    fill.setAlpha(60);
    area->setBrush(fill);
    area->setChannelFillGraph(under);
    area->setData(Values(drawn.RegionPotential), Values(drawn.RegionCurrent));

    auto* height = new QCPItemLine(this);
    height->setObjectName(QStringLiteral("height above baseline") + look.suffix);
    height->setPen(QPen(look.peak.darker(), 1.5));
    height->setTail(QCPLineEnding::esBar);
    height->setHead(QCPLineEnding::esBar);
    height->start->setCoords(drawn.PeakPotential, drawn.PeakBaseline);
    height->end->setCoords(drawn.PeakPotential, drawn.PeakCurrent);
    windows_.emplace_back(drawn.Potential.front(), drawn.Potential.back());
    AddPeakLabel(QStringLiteral("baseline label") + look.suffix,
                 QStringLiteral("baseline label line") + look.suffix, BaselineLabelText(peak), look,
                 drawn.PeakPotential, (drawn.PeakBaseline + drawn.PeakCurrent) / 2, true);
}

void ScanPlot::ShowWindow(const PotentialWindow& window, const QString& part, const PeakLook& look,
                          const QString& tick, const QColor& colour) {
    auto* shade = new QCPItemRect(this);
    shade->setObjectName(part + look.suffix);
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

    auto* label = new QCPItemText(this);
    label->setObjectName(part + QStringLiteral(" name") + look.suffix);
    label->setClipToAxisRect(false);
    label->position->setType(QCPItemPosition::ptAbsolute);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPadding(NamePadding);
    label->setFont(QFont(font().family(), NamePointSize));
    label->setColor(Qt::darkGray);
    label->setText(tick);
    window_names_.push_back({label, tick, window.Lower, window.Upper});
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

    AddPeakLabel(peak, look, max_potential, (max_current + min_current) / 2, true);
}

// No height to draw: the label says so at the top of the Vf window, where the maximum was
// looked for.
void ScanPlot::ShowNoPoint(const AnalytePeak& peak, const PeakLook& look) {
    AddPeakLabel(peak, look, (static_cast<double>(peak.VfWindow.Lower) + peak.VfWindow.Upper) / 2,
                 0.0, false);
}

void ScanPlot::AddPeakLabel(const AnalytePeak& peak, const PeakLook& look, double potential,
                            double current, bool beside) {
    AddPeakLabel(QStringLiteral("peak label") + look.suffix,
                 QStringLiteral("peak label line") + look.suffix, PeakLabelText(peak), look,
                 potential, current, beside);
}

void ScanPlot::AddPeakLabel(const QString& name, const QString& leader_name, const QString& text,
                            const PeakLook& look, double potential, double current, bool beside) {
    auto* label = new QCPItemText(this);
    label->setObjectName(name);
    label->position->setType(QCPItemPosition::ptAbsolute);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPadding(beside ? BesidePadding : BelowPadding);
    label->setColor(look.peak);
    label->setBrush(look.label_backing);
    label->setFont(QFont(font().family(), 10, QFont::Bold));
    label->setText(text);
    auto* leader = new QCPItemLine(this);
    leader->setObjectName(leader_name);
    leader->start->setType(QCPItemPosition::ptAbsolute);
    leader->end->setType(QCPItemPosition::ptAbsolute);
    leader->setPen(QPen(look.peak, 1, Qt::DotLine));
    leader->setVisible(false);
    peak_labels_.push_back({label, leader, text, potential, current, beside});
}

void ScanPlot::updateLayout() {
    FitHeadings();
    QCustomPlot::updateLayout();
    // The rows of names take their room from the plotted area, whose width they depend on: a
    // change of their height leaves that width as it was.
    const int band = PlaceWindowNames();
    if (band != axisRect()->minimumMargins().top()) {
        axisRect()->setMinimumMargins(QMargins(0, band, 0, 0));
        QCustomPlot::updateLayout();
        PlaceWindowNames();
    }
    PlacePeakLabels();
}

// Each name over the part of its window in view, in rows above the plotted area; a window out
// of view has no name shown.
int ScanPlot::PlaceWindowNames() {
    const QRect area = axisRect()->rect();
    const QRect plot = viewport();
    std::vector<RowName> names;
    std::vector<WindowName*> shown;
    for (WindowName& name : window_names_) {
        const double left = xAxis->coordToPixel(name.lower);
        const double right = xAxis->coordToPixel(name.upper);
        const double from = std::max<double>(std::min(left, right), area.left());
        const double to = std::min<double>(std::max(left, right), area.right());
        name.item->setVisible(from <= to);
        if (from > to) continue;
        const QFontMetrics metrics(name.item->font());
        name.item->setText(
            metrics.horizontalAdvance(name.text) + Spare <= plot.width()
                ? name.text
                : metrics.elidedText(name.text, Qt::ElideRight, plot.width() - Spare));
        names.push_back({(from + to) / 2, TextBox(*name.item).width()});
        shown.push_back(&name);
    }
    if (shown.empty()) return 0;
    const std::vector<RowPlace> places =
        PlaceInRows(names, plot.left() + Gap, plot.right() - Gap, Gap);
    int rows = 0;
    const double height = TextBox(*shown.front()->item).height();
    // The names take at most a quarter of the plot's height, whatever the number of windows in one
    // place: a name that finds no row within it is not shown (the legend still names its
    // analyte), so that the plotted area keeps the rest.
    const int most_rows = std::max(1, static_cast<int>((plot.height() / 4 - Gap) / (height + Gap)));
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (places[k].row >= most_rows) {
            shown[k]->item->setVisible(false);
            continue;
        }
        rows = std::max(rows, places[k].row + 1);
        const double bottom = area.top() - Gap - places[k].row * (height + Gap);
        shown[k]->item->position->setCoords(places[k].left, bottom - height);
    }
    return static_cast<int>(std::ceil(rows * (height + Gap) + Gap));
}

// Oxygen's label first, where it has stood alone; each other analyte's where it finds room.
void ScanPlot::PlacePeakLabels() {
    const QRectF area = QRectF(axisRect()->rect()).adjusted(Gap, Gap, -Gap, -Gap);
    std::vector<PointLabel> labels;
    std::vector<PeakLabel*> shown;
    for (PeakLabel& label : peak_labels_) {
        const QPointF anchor(
            xAxis->coordToPixel(label.potential),
            label.beside ? yAxis->coordToPixel(label.current) : area.top() + 0.02 * area.height());
        // A height out of view has its label out of view too.
        const bool in_view =
            area.left() <= anchor.x() && anchor.x() <= area.right() &&
            (!label.beside || (area.top() <= anchor.y() && anchor.y() <= area.bottom()));
        label.item->setVisible(in_view);
        label.leader->setVisible(false);
        if (!in_view) continue;
        const QFontMetrics metrics(label.item->font());
        const int room = static_cast<int>(area.width()) - Spare;
        label.item->setText(metrics.horizontalAdvance(label.text) <= room
                                ? label.text
                                : metrics.elidedText(label.text, Qt::ElideRight, room));
        labels.push_back({anchor, TextBox(*label.item),
                          label.beside ? PointLabel::Side::Beside : PointLabel::Side::Below});
        shown.push_back(&label);
    }
    const std::vector<LabelPlace> places = PlaceLabels(labels, area, Gap);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        QCPItemText& item = *shown[k]->item;
        const QRectF& rect = places[k].rect;
        // The wide side of the padding faces the height it stands for.
        if (shown[k]->beside)
            item.setPadding(places[k].left_of_anchor ? LeftPadding : BesidePadding);
        item.position->setCoords(rect.topLeft());
        // A label moved off its point is tied to it by a line to the label's nearest edge.
        const QPointF anchor = labels[k].anchor;
        const QPointF edge(std::clamp(anchor.x(), rect.left(), rect.right()),
                           std::clamp(anchor.y(), rect.top(), rect.bottom()));
        if (QLineF(anchor, edge).length() > 2 * Gap) {
            shown[k]->leader->start->setCoords(anchor);
            shown[k]->leader->end->setCoords(edge);
            shown[k]->leader->setVisible(true);
        }
    }
}

void ScanPlot::KeepWholeHeadings() {
    status_whole_ = status_->text();
    flags_whole_ = flags_->text();
}

// The status and the flags take at most a quarter of the plot's height between them, so that the
// plotted area keeps its room however many analytes are flagged: the status first, then the
// flags, each cut after its last line that fits, with a line saying how many more it has. The
// accessible description, the Results window and the peaks table keep every word.
void ScanPlot::FitHeadings() {
    const auto split = [](const QString& text) {
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    };
    const QStringList status = split(status_whole_);
    const QStringList flags = split(flags_whole_);
    const int spacing = std::max(1, QFontMetrics(flags_->font()).lineSpacing());
    const qsizetype room = std::max(2, viewport().height() / 4 / spacing);
    qsizetype status_room = status.size();
    qsizetype flags_room = flags.size();
    if (status.size() + flags.size() > room) {
        status_room =
            std::min(status.size(), flags.isEmpty() ? room : std::max<qsizetype>(1, room / 2));
        flags_room = room - status_room;
    }
    const auto cut = [](const QString& whole, const QStringList& lines, qsizetype kept) {
        if (lines.size() <= kept) return whole;
        const qsizetype shown = std::max<qsizetype>(0, kept - 1);
        return (lines.mid(0, shown)
                << QStringLiteral("\u2026 and %1 more lines").arg(lines.size() - shown))
            .join(QLatin1Char('\n'));
    };
    status_->setText(cut(status_whole_, status, status_room));
    flags_->setText(cut(flags_whole_, flags, std::max<qsizetype>(1, flags_room)));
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
