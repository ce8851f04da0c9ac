// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/profile_plot.h"

#include <algorithm>

#include "engine/quoted_excerpt.h"
#include "plots/qt_conversions.h"

namespace kelmarin {
namespace {

// Draws an already computed Profile: averages with error bars, each replicate as a mark, and the
// same facts in words for assistive technology. ShowProfile runs every redraw: it clears the last
// drawing, has Orient assign the axes, writes the headings, lets ShowSamples add the graphs and
// finally restores the full view. Orient must come before ShowSamples, because ShowSamples and
// ShowMarks plot on the sample_axis_ and value_axis_ it sets. The statistics are taken as given;
// nothing here recounts them.
const QColor AverageColour(31, 90, 180);
const QColor ReplicateColour(80, 80, 80);
const QColor UntickedColour(150, 150, 150);
// A replicate's ring is narrower than an error bar's cap, which shows on both sides of it.
constexpr double WhiskerWidth = 16;
// With its pen the ring spans 8 + 1.5 = 9.5 pixels, so a 16 pixel cap shows about 3 pixels on each
// side.
constexpr double ReplicateSize = 8;
constexpr double ReplicatePen = 1.5;
// Above the plottables' own layer, so that no error bar or average covers a replicate.
const QString ReplicateLayer = QStringLiteral("replicates");
// Dark enough on white to stand out from the grey replicates and the blue averages.
const QColor FlagColour(190, 30, 45);

// The title and the legend both take the word from here, so they agree; ShowSamples picks the
// matching error by the same test.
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

QString Replicates(int count) {
    return count == 1 ? QStringLiteral("replicate") : QStringLiteral("replicates");
}

// The analyte as the title and the axis name it: a name of any length is cut, so that the
// labels stay within the picture and take no more to draw than a short one.
QString ShownAnalyte(const Profile& profile) {
    return Text(ShownName(profile.Analyte));
}

// What the statistics and the axis are other than asked: said under the title.
QString NotesOf(const Profile& profile) {
    QStringList notes;
    // LeftOut includes the unticked replicates, and a flagged replicate that was also unticked
    // counts as unticked. LeftOut 5 with Unticked 2 therefore gives 3 flagged, and the last branch
    // writes "leave out 5 replicates: 3 flagged, 2 unticked". When nothing is left out, no branch
    // applies and no note is written.
    const int flagged = profile.LeftOut - profile.Unticked;
    if (profile.Unticked == 0 && flagged > 0) {
        notes << QStringLiteral("The statistics leave out %1 flagged %2")
                     .arg(QString::number(flagged), Replicates(flagged));
    } else if (profile.Unticked > 0 && flagged == 0) {
        notes << QStringLiteral("The statistics leave out %1 %2 unticked in the Results window")
                     .arg(QString::number(profile.Unticked), Replicates(profile.Unticked));
    } else if (profile.LeftOut > 0) {
        notes << QStringLiteral(
                     "The statistics leave out %1 %2: %3 flagged, %4 unticked in the Results "
                     "window")
                     .arg(QString::number(profile.LeftOut), Replicates(profile.LeftOut),
                          QString::number(flagged), QString::number(profile.Unticked));
    }
    if (profile.NotNumeric != ProfileAxis::Default) {
        notes << QStringLiteral(
                     "%1 is not a number for every sample: the samples stand at their "
                     "numbers")
                     .arg(AxisName(profile.NotNumeric));
    }
    return notes.join(QStringLiteral(". "));
}

// The flags and the replicates unticked in words, for a reader who does not see the markers.
QString FlagsDescription(const Profile& profile) {
    // These count the marks actually drawn, so they can differ from the totals in NotesOf: flagged
    // replicates count here even when the statistics include them, while replicates of a sample
    // without statistics are missing here though the profile's totals include them.
    qsizetype flagged = 0;
    qsizetype unticked = 0;
    qsizetype marked = 0;
    for (const ProfileSample& sample : profile.Samples) {
        flagged += static_cast<qsizetype>(sample.Flagged.size());
        unticked += static_cast<qsizetype>(sample.Unticked.size());
        if (sample.IncludesFlagged) ++marked;
    }
    QStringList parts;
    if (flagged > 0)
        parts << QStringLiteral("Flagged replicates, drawn as crosses: %1").arg(flagged);
    if (unticked > 0)
        parts << QStringLiteral("Unticked replicates, drawn as diamonds: %1").arg(unticked);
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
    // The layer has to exist before ShowSamples and ShowMarks assign graphs to it by name.
    addLayer(ReplicateLayer, layer(QStringLiteral("main")), limAbove);
}

void ProfilePlot::ShowProfile(const Profile& profile, const ProfileView& view) {
    // The plot is reused from one profile to the next. Clearing the plottables also drops their
    // legend entries; the title and subtitle are headings, not items, so they stay and only get
    // new text.
    clearPlottables();
    clearItems();
    Orient(profile, view);
    const qsizetype count = static_cast<qsizetype>(profile.Samples.size());
    // One arg call with all four strings substitutes them in a single pass, so an analyte name
    // that happens to contain "%2" is shown as it is. Chained calls would replace it.
    title_->setText(QStringLiteral("%1 of %2 %3: AVG \u00b1 %4, kept replicates as rings")
                        .arg(ShownAnalyte(profile), QString::number(count),
                             count == 1 ? QStringLiteral("sample") : QStringLiteral("samples"),
                             BarsName(view.Bars)));
    subtitle_->setText(NotesOf(profile));
    if (profile.Samples.empty()) {
        auto* note = new QCPItemText(this);
        note->setObjectName(QStringLiteral("message"));
        // Placed as a ratio of the axis rectangle, the note stays centred whatever range the axes
        // have.
        note->position->setType(QCPItemPosition::ptAxisRectRatio);
        note->position->setCoords(0.5, 0.5);
        note->setText(QStringLiteral("No sample was completed: there are no statistics to plot."));
        setAccessibleDescription(note->text());
    } else {
        ShowSamples(profile, view);
        QStringList description{title_->text()};
        // Empty parts are skipped, as joining them would leave stray full stops in the
        // description.
        if (!subtitle_->text().isEmpty()) description << subtitle_->text();
        if (const QString flags = FlagsDescription(profile); !flags.isEmpty()) description << flags;
        setAccessibleDescription(description.join(QStringLiteral(". ")));
    }
    // Comes last, with or without samples, when everything to be shown is in place.
    ShowFullView();
}

void ProfilePlot::Orient(const Profile& profile, const ProfileView& view) {
    // The two views swap the roles of the same two axes. Everything below is therefore set on both
    // axes at each call, or a setting from the previous view would remain.
    sample_axis_ = view.DepthDownwards ? yAxis : xAxis;
    value_axis_ = view.DepthDownwards ? xAxis : yAxis;
    sample_axis_->setLabel(AxisName(profile.Along));
    value_axis_->setLabel(
        QStringLiteral("%1 (%2)").arg(ShownAnalyte(profile), QString::fromStdString(profile.Unit)));
    // With depth downwards the smallest position stands at the top. The other axis is reset
    // explicitly because it may have been the reversed one in the last view.
    sample_axis_->setRangeReversed(view.DepthDownwards);
    value_axis_->setRangeReversed(false);
    // Sample numbers are whole: no tick between two samples.
    if (profile.Along != ProfileAxis::Sample) {
        sample_axis_->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    } else {
        // The step is 1 or, when more samples are in view, a whole multiple of it, so labels never
        // fall on a value such as 2.5.
        QSharedPointer<QCPAxisTickerFixed> whole(new QCPAxisTickerFixed);
        whole->setTickStep(1.0);
        whole->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
        sample_axis_->setTicker(whole);
    }
    // A fresh ticker is needed here too: after a change of orientation this axis may still hold
    // the whole-number ticker.
    value_axis_->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
}

void ProfilePlot::ShowSamples(const Profile& profile, const ProfileView& view) {
    // Along the axis: samples at the same Aux1 keep the run's order, so that each error bar
    // stays with its own average.
    std::vector<const ProfileSample*> samples;
    // The pointers refer into the caller's profile and are used only during this call, so the
    // profile itself keeps its order.
    for (const ProfileSample& sample : profile.Samples) samples.push_back(&sample);
    std::stable_sort(
        samples.begin(), samples.end(),
        [](const ProfileSample* a, const ProfileSample* b) { return a->Position < b->Position; });
    // Each pair of vectors runs in parallel and is filled in the sorted order. Positions 10, 5, 10
    // become 5, 10, 10, with the two tens still in run order, and a sample with three kept
    // replicates adds its position three times to replicate_positions.
    QVector<double> positions, averages, errors, replicate_positions, replicates;
    QVector<double> flagged_positions, flagged, marked_positions, marked;
    QVector<double> unticked_positions, unticked;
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
        for (double value : sample->Unticked) {
            unticked_positions.push_back(sample->Position);
            unticked.push_back(value);
        }
        if (sample->IncludesFlagged) {
            marked_positions.push_back(sample->Position);
            // The mark belongs to the average, not to the flagged replicate, so it is placed at
            // the average's value.
            marked.push_back(sample->Average);
        }
    }

    QCPGraph* average_graph = addGraph(sample_axis_, value_axis_);
    average_graph->setObjectName(QStringLiteral("averages"));
    average_graph->setName(QStringLiteral("AVG \u00b1 %1").arg(BarsName(view.Bars)));
    average_graph->setPen(QPen(AverageColour, 1.5));
    average_graph->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(AverageColour, 1.5), Qt::NoBrush, 9));
    // The last argument promises that the positions are already ascending, so QCustomPlot does not
    // sort them. The stable sort above is what makes this true here and in the setData calls for
    // the marks.
    average_graph->setData(positions, averages, true);

    // The plot takes ownership of the bars through the axes they are created on. They have no
    // positions of their own: error i belongs to point i of the average graph, so averages and
    // errors must keep the same length and order.
    auto* bars = new QCPErrorBars(sample_axis_, value_axis_);
    bars->setObjectName(QStringLiteral("error bars"));
    // The averages' legend entry already names the error bars, as in "AVG ± SE".
    bars->removeFromLegend();
    bars->setPen(QPen(AverageColour, 1.2));
    bars->setWhiskerWidth(WhiskerWidth);
    bars->setDataPlottable(average_graph);
    bars->setData(errors);

    // Of two replicates, AVG +- SE ends exactly at both values: each replicate is a white ring
    // on its own layer over the bars, narrower than their caps, so that ring and cap both show.
    // The averages' open circles are under it too.
    QCPGraph* replicate_graph = addGraph(sample_axis_, value_axis_);
    replicate_graph->setLayer(ReplicateLayer);
    replicate_graph->setObjectName(QStringLiteral("replicates"));
    replicate_graph->setName(QStringLiteral("Kept replicates"));
    replicate_graph->setLineStyle(QCPGraph::lsNone);
    replicate_graph->setScatterStyle(QCPScatterStyle(
        QCPScatterStyle::ssCircle, QPen(ReplicateColour, ReplicatePen), Qt::white, ReplicateSize));
    replicate_graph->setData(replicate_positions, replicates, true);

    // Each optional kind of mark is added only when there is one, so the legend has no entry for
    // marks that are not in the plot. On the shared layer later graphs are drawn over earlier
    // ones: rings, diamonds, squares, then crosses.
    if (!unticked.isEmpty()) {
        ShowMarks(QStringLiteral("unticked replicates"),
                  QStringLiteral("Unticked replicates, left out"),
                  QCPScatterStyle(QCPScatterStyle::ssDiamond, QPen(UntickedColour, ReplicatePen),
                                  Qt::white, ReplicateSize + 1),
                  unticked_positions, unticked);
    }

    if (!marked.isEmpty()) {
        // An unfilled square of 15 pixels leaves the average's 9 pixel circle visible inside it.
        ShowMarks(
            QStringLiteral("flagged averages"), QStringLiteral("AVG includes a flagged replicate"),
            QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(FlagColour, 1.5), Qt::NoBrush, 15),
            marked_positions, marked);
    }
    if (!flagged.isEmpty()) {
        // The crosses are drawn whether or not the statistics count these replicates; only the
        // legend text tells the two cases apart.
        ShowMarks(QStringLiteral("flagged replicates"),
                  profile.FlaggedLeftOut ? QStringLiteral("Flagged replicates, left out")
                                         : QStringLiteral("Flagged replicates"),
                  QCPScatterStyle(QCPScatterStyle::ssCross, QPen(FlagColour, 2), Qt::NoBrush, 9),
                  flagged_positions, flagged);
    }
}

// Adds one set of marks without a connecting line, on the replicates' layer. The object name
// identifies the graph in code, while the entry is what the legend shows. Positions must be
// ascending and as many as the values.
void ProfilePlot::ShowMarks(const QString& name, const QString& entry, const QCPScatterStyle& style,
                            const QVector<double>& positions, const QVector<double>& values) {
    QCPGraph* graph = addGraph(sample_axis_, value_axis_);
    graph->setLayer(ReplicateLayer);
    graph->setObjectName(name);
    graph->setName(entry);
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(style);
    graph->setData(positions, values, true);
}

}  // namespace kelmarin
