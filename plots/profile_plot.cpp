// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/profile_plot.h"

#include <algorithm>

#include "plots/qt_conversions.h"

namespace kelmarin {
namespace {

const QColor AverageColour(31, 90, 180);
const QColor ReplicateColour(120, 120, 120);
// Dark enough on white to stand out from the grey replicates and the blue averages.
const QColor FlagColour(190, 30, 45);

QString BarsName(ProfileView::ErrorBars bars) {
    return bars == ProfileView::ErrorBars::StandardError ? QStringLiteral("SE")
                                                         : QStringLiteral("SD");
}

QString AxisName(ProfileAxis axis) {
    switch (axis) {
        case ProfileAxis::Aux1:
            return QStringLiteral("Aux1");
        case ProfileAxis::Aux2:
            return QStringLiteral("Aux2");
        default:
            return QStringLiteral("Sample");
    }
}

// What the statistics and the axis are other than asked: said under the title.
QString NotesOf(const Profile& profile) {
    QStringList notes;
    if (profile.LeftOut > 0) {
        notes << QStringLiteral("The statistics leave out %1 flagged %2")
                     .arg(QString::number(profile.LeftOut), profile.LeftOut == 1
                                                                ? QStringLiteral("replicate")
                                                                : QStringLiteral("replicates"));
    }
    if (profile.NotNumeric != ProfileAxis::Default) {
        notes << QStringLiteral(
                     "%1 is not a number for every sample: the samples stand at their "
                     "numbers")
                     .arg(AxisName(profile.NotNumeric));
    }
    return notes.join(QStringLiteral(". "));
}

// The flags in words, for a reader who does not see the markers.
QString FlagsDescription(const Profile& profile) {
    qsizetype flagged = 0;
    qsizetype marked = 0;
    for (const ProfileSample& sample : profile.Samples) {
        flagged += static_cast<qsizetype>(sample.Flagged.size());
        if (sample.IncludesFlagged) ++marked;
    }
    QStringList parts;
    if (flagged > 0)
        parts << QStringLiteral("Flagged replicates, drawn as crosses: %1").arg(flagged);
    if (marked > 0) {
        parts << QStringLiteral(
                     "Samples whose statistics include a flagged replicate, marked by "
                     "a square: %1")
                     .arg(marked);
    }
    return parts.join(QStringLiteral("; "));
}

}  // namespace

ProfilePlot::ProfilePlot(QWidget* parent)
    : ExplorablePlot(parent),
      title_(AddHeading(QStringLiteral("title"), 12, true)),
      subtitle_(AddHeading(QStringLiteral("subtitle"), 9, false)) {
    setAccessibleName(QStringLiteral("Profile plot"));
    AddLegendRow();
}

void ProfilePlot::ShowProfile(const Profile& profile, const ProfileView& view) {
    clearPlottables();
    clearItems();
    Orient(profile, view);
    const qsizetype count = static_cast<qsizetype>(profile.Samples.size());
    title_->setText(QStringLiteral("%1 of %2 %3: AVG \u00b1 %4, kept replicates as dots")
                        .arg(Text(profile.Analyte), QString::number(count),
                             count == 1 ? QStringLiteral("sample") : QStringLiteral("samples"),
                             BarsName(view.Bars)));
    subtitle_->setText(NotesOf(profile));
    if (profile.Samples.empty()) {
        auto* note = new QCPItemText(this);
        note->setObjectName(QStringLiteral("message"));
        note->position->setType(QCPItemPosition::ptAxisRectRatio);
        note->position->setCoords(0.5, 0.5);
        note->setText(QStringLiteral("No sample was completed: there are no statistics to plot."));
        setAccessibleDescription(note->text());
    } else {
        ShowSamples(profile, view);
        QStringList description{title_->text()};
        if (!subtitle_->text().isEmpty()) description << subtitle_->text();
        if (const QString flags = FlagsDescription(profile); !flags.isEmpty()) description << flags;
        setAccessibleDescription(description.join(QStringLiteral(". ")));
    }
    ShowFullView();
}

void ProfilePlot::Orient(const Profile& profile, const ProfileView& view) {
    sample_axis_ = view.DepthDownwards ? yAxis : xAxis;
    value_axis_ = view.DepthDownwards ? xAxis : yAxis;
    sample_axis_->setLabel(AxisName(profile.Along));
    value_axis_->setLabel(QStringLiteral("%1 (%2)").arg(
        Text(profile.Analyte),
        profile.Concentrations ? QStringLiteral("\u00b5M") : QStringLiteral("nA")));
    sample_axis_->setRangeReversed(view.DepthDownwards);
    value_axis_->setRangeReversed(false);
    // Sample numbers are whole: no tick between two samples.
    if (profile.Along != ProfileAxis::Sample) {
        sample_axis_->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    } else {
        QSharedPointer<QCPAxisTickerFixed> whole(new QCPAxisTickerFixed);
        whole->setTickStep(1.0);
        whole->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
        sample_axis_->setTicker(whole);
    }
    value_axis_->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
}

void ProfilePlot::ShowSamples(const Profile& profile, const ProfileView& view) {
    // Along the axis: samples at the same Aux1 keep the run's order, so that each error bar
    // stays with its own average.
    std::vector<const ProfileSample*> samples;
    for (const ProfileSample& sample : profile.Samples) samples.push_back(&sample);
    std::stable_sort(
        samples.begin(), samples.end(),
        [](const ProfileSample* a, const ProfileSample* b) { return a->Position < b->Position; });
    QVector<double> positions, averages, errors, replicate_positions, replicates;
    QVector<double> flagged_positions, flagged, marked_positions, marked;
    for (const ProfileSample* sample : samples) {
        positions.push_back(sample->Position);
        averages.push_back(sample->Average);
        errors.push_back(view.Bars == ProfileView::ErrorBars::StandardError ? sample->Error
                                                                            : sample->Deviation);
        for (double kept : sample->Kept) {
            replicate_positions.push_back(sample->Position);
            replicates.push_back(kept);
        }
        for (double value : sample->Flagged) {
            flagged_positions.push_back(sample->Position);
            flagged.push_back(value);
        }
        if (sample->IncludesFlagged) {
            marked_positions.push_back(sample->Position);
            marked.push_back(sample->Average);
        }
    }

    QCPGraph* average_graph = addGraph(sample_axis_, value_axis_);
    average_graph->setObjectName(QStringLiteral("averages"));
    average_graph->setName(QStringLiteral("AVG \u00b1 %1").arg(BarsName(view.Bars)));
    average_graph->setPen(QPen(AverageColour, 1.5));
    average_graph->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(AverageColour, 1.5), Qt::NoBrush, 9));
    average_graph->setData(positions, averages, true);

    auto* bars = new QCPErrorBars(sample_axis_, value_axis_);
    bars->setObjectName(QStringLiteral("error bars"));
    bars->removeFromLegend();
    bars->setPen(QPen(AverageColour, 1.2));
    bars->setWhiskerWidth(8);
    bars->setDataPlottable(average_graph);
    bars->setData(errors);

    // Over the averages' open circles, so that replicates close to them stay visible.
    QCPGraph* replicate_graph = addGraph(sample_axis_, value_axis_);
    replicate_graph->setObjectName(QStringLiteral("replicates"));
    replicate_graph->setName(QStringLiteral("Kept replicates"));
    replicate_graph->setLineStyle(QCPGraph::lsNone);
    replicate_graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, ReplicateColour, 4));
    replicate_graph->setData(replicate_positions, replicates, true);

    if (!marked.isEmpty()) {
        ShowMarks(
            QStringLiteral("flagged averages"), QStringLiteral("AVG includes a flagged replicate"),
            QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(FlagColour, 1.5), Qt::NoBrush, 15),
            marked_positions, marked);
    }
    if (!flagged.isEmpty()) {
        ShowMarks(QStringLiteral("flagged replicates"),
                  profile.LeftOut > 0 ? QStringLiteral("Flagged replicates, left out")
                                      : QStringLiteral("Flagged replicates"),
                  QCPScatterStyle(QCPScatterStyle::ssCross, QPen(FlagColour, 2), Qt::NoBrush, 9),
                  flagged_positions, flagged);
    }
}

void ProfilePlot::ShowMarks(const QString& name, const QString& entry, const QCPScatterStyle& style,
                            const QVector<double>& positions, const QVector<double>& values) {
    QCPGraph* graph = addGraph(sample_axis_, value_axis_);
    graph->setObjectName(name);
    graph->setName(entry);
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(style);
    graph->setData(positions, values, true);
}

}  // namespace kelmarin
