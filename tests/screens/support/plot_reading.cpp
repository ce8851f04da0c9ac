// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/screens/support/plot_reading.h"

#include <qcustomplot.h>

#include <sstream>

#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "plots/profile_plot.h"
#include "plots/scan_plot.h"

namespace kelmarin::test_support {
namespace {

// Rounds first and formats second, through the engine's own functions, so the text can be compared
// word for word with a report column.
QString AsReported(double value) {
    return QString::fromStdString(FormatFixed3(RoundUp4(value)));
}

// Finds a plot part by object name and exact kind; null when the plot has no such part.
template <class Part>
Part* Named(const QCustomPlot& plot, const char* name) {
    return plot.findChild<Part*>(QString::fromLatin1(name));
}

// Looks for a layout heading first, then for a text item drawn on the plot. A part that is absent
// reads as an empty text, the same as a part with no words.
QString TextOf(const QCustomPlot& plot, const char* name) {
    if (const auto* heading = Named<QCPTextElement>(plot, name)) return heading->text();
    const auto* item = Named<QCPItemText>(plot, name);
    return item == nullptr ? QString() : item->text();
}

std::vector<std::pair<double, double>> PointsOf(const QCPGraph* graph) {
    std::vector<std::pair<double, double>> points;
    if (graph == nullptr) return points;
    for (const QCPGraphData& point : *graph->data()) points.emplace_back(point.key, point.value);
    return points;
}

}  // namespace

ScanPlotReading ReadScanPlot(const ScanPlot& plot) {
    ScanPlotReading reading;
    const auto maximum = PointsOf(Named<QCPGraph>(plot, "maximum"));
    const auto minimum = PointsOf(Named<QCPGraph>(plot, "minimum"));
    // A marker counts only as a graph of exactly one point. A missing graph reads as no points, so
    // vi, vf and o2 then stay empty.
    reading.markers = maximum.size() == 1 && minimum.size() == 1;
    if (reading.markers) {
        reading.vi = AsReported(minimum[0].first);
        reading.vf = AsReported(maximum[0].first);
        reading.o2 = AsReported(Difference(maximum[0].second, minimum[0].second));
    }
    reading.peak_label = TextOf(plot, "peak label");
    // "Status OK: a falling step in both windows"
    reading.status_heading = TextOf(plot, "status");
    // For "Status OK: a falling step" the part before the first colon is "Status OK", and dropping
    // its first 7 characters leaves "OK". Any other heading leaves status empty.
    if (reading.status_heading.startsWith(QStringLiteral("Status ")))
        reading.status = reading.status_heading.section(u':', 0, 0).mid(7);
    reading.message = TextOf(plot, "message");
    reading.points = static_cast<int>(PointsOf(Named<QCPGraph>(plot, "points")).size());
    return reading;
}

// A summary line's words: label, date, the time's two words, Aux1, Aux2, Vi, Vf, O2, then AVG,
// SD and SE on a sample's last file, and the status.
ScanPlotReading ReadingOfSummaryLine(const std::string& line) {
    std::istringstream stream(line);
    std::vector<QString> words;
    for (std::string word; stream >> word;) words.push_back(QString::fromStdString(word));
    ScanPlotReading reading;
    // Ten words is the shortest full line: nine up to O2, then the status. The label must be a
    // single word, or every index below shifts.
    if (words.size() < 10) return reading;
    reading.markers = true;
    reading.vi = words[6];
    reading.vf = words[7];
    reading.o2 = words[8];
    // Rebuilt in the plot label's wording, because Measured() compares this text too.
    reading.peak_label = QStringLiteral("O2 %1 nA").arg(words[8]);
    // The status is word 9 on a short line but word 12 after AVG, SD and SE, so it is taken from
    // the end.
    reading.status = words.back();
    return reading;
}

ProfileReading ReadProfilePlot(const ProfilePlot& plot) {
    ProfileReading reading;
    reading.averages = PointsOf(Named<QCPGraph>(plot, "averages"));
    reading.replicates = PointsOf(Named<QCPGraph>(plot, "replicates"));
    // Error bars are a plottable of their own, not a graph, so PointsOf cannot read them. Only the
    // upward length of each bar is kept.
    if (const auto* bars = Named<QCPErrorBars>(plot, "error bars")) {
        for (const QCPErrorBarsData& bar : *bars->data()) reading.errors.push_back(bar.errorPlus);
    }
    reading.title = TextOf(plot, "title");
    return reading;
}

QStringList ReportLines(const std::string& report) {
    QStringList lines = QString::fromStdString(report).split(QStringLiteral("\r\n"));
    // "a\r\nb\r\n" splits into "a", "b" and an empty text; only that last one goes, so blank lines
    // inside the report stay. An empty report gives an empty list.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

std::string SummaryLineOf(const std::string& summary, const std::string& label) {
    std::istringstream stream(summary);
    for (std::string line; std::getline(stream, line);) {
        // The added space keeps label "S1" from matching a line that starts with "S10". The first
        // match wins.
        if (line.starts_with(label + " ")) {
            // getline cuts at the LF only, so the CR is still there.
            if (line.ends_with('\r')) line.pop_back();
            return line;
        }
    }
    return {};
}

}  // namespace kelmarin::test_support
