// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/scan_analysis.h"
#include "plots/explorable_plot.h"

namespace kelmarin {

// One scan as the analysis saw it: potential (sign inverted, the scale Vi and Vf are typed on)
// across, current in nA up; the raw points as dots and the smoothed current as a line, the Vi
// and Vf windows shaded, the chosen maximum and minimum marked, the peak height drawn between
// them with the value the summary report writes, and the status. A setting that does not
// convert is named instead of any measured number, and a file that is not a scan says so.
//
// The parts carry object names, so that they can be found: the headings "title", "subtitle" and
// "status" (with how each point was chosen); the graphs "points", "smoothed", "maximum" and
// "minimum"; the items "Vi window", "Vf window", "peak height", "minimum level", "peak label"
// and "message" (what stands instead of the measurement).
class ScanPlot : public ExplorablePlot {
    Q_OBJECT

public:
    explicit ScanPlot(QWidget* parent = nullptr);

    // Replaces what the plot shows, in its full view.
    void ShowAnalysis(const ScanAnalysis& analysis);

private:
    void Clear();
    void ShowTitle(const ScanAnalysis& analysis);
    void ShowPoints(const ScanAnalysis& analysis);
    void ShowWindow(const PotentialWindow& window, const QString& name, const QColor& colour);
    void ShowMeasurement(const ScanAnalysis& analysis);
    void ShowChoice(const PointChoice& point, const QString& name, const QColor& colour,
                    QCPScatterStyle::ScatterShape shape);
    void ShowPeakHeight(const ScanAnalysis& analysis);
    void ShowMessage(const QString& text);

    QCPTextElement* title_;
    QCPTextElement* subtitle_;
    QCPTextElement* status_;
    // Names the windows along the top, where no point or label lies.
    QSharedPointer<QCPAxisTickerText> window_names_;
};

}  // namespace kelmarin
