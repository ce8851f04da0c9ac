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
// With analytes besides oxygen, every analyte of the analysis is drawn so, each in its own
// colour and named in the legend: its windows, points, height and label (with its
// concentration when calibrated, or "no point" when a fallback chose none). The status then has
// one line per analyte, and the rows of the peak table that were not measured are named under
// them.
//
// The flags of the file and of each measurement are named in words under the status.
//
// The parts carry object names, so that they can be found: the headings "title", "subtitle",
// "status" (with how each point was chosen) and "flags"; the legend "legend"; the graphs "points",
// "smoothed", "maximum" and "minimum"; the items "Vi window", "Vf window", "peak height",
// "minimum level", "peak label" and "message" (what stands instead of the measurement). Oxygen's
// parts keep these names; another analyte's carry its name after them: "Vi window HS-",
// "maximum HS-", "peak label HS-".
class ScanPlot : public ExplorablePlot {
    Q_OBJECT

public:
    explicit ScanPlot(QWidget* parent = nullptr);

    // Replaces what the plot shows, in its full view.
    void ShowAnalysis(const ScanAnalysis& analysis);

private:
    struct PeakLook;

    void Clear();
    void ShowTitle(const ScanAnalysis& analysis);
    void ShowPoints(const ScanAnalysis& analysis);
    void ShowOxygenAlone(const ScanAnalysis& analysis);
    void ShowEveryAnalyte(const ScanAnalysis& analysis);
    void ShowPeak(const AnalytePeak& peak, const PeakLook& look);
    void ShowWindow(const PotentialWindow& window, const QString& name, const QString& tick,
                    const QColor& colour);
    void ShowChoice(const PointChoice& point, bool draw_unchosen, const QString& name,
                    const QString& entry, const QColor& colour,
                    QCPScatterStyle::ScatterShape shape);
    void ShowPeakHeight(const AnalytePeak& peak, const PeakLook& look);
    void ShowNoPoint(const AnalytePeak& peak, const PeakLook& look);
    void ShowProblems(const ScanAnalysis& analysis);
    void ShowFlags(const ScanAnalysis& analysis);
    void ShowMessage(const QString& text);

    QCPTextElement* title_;
    QCPTextElement* subtitle_;
    QCPTextElement* status_;
    QCPTextElement* flags_;
    // Names the windows along the top, where no point or label lies.
    QSharedPointer<QCPAxisTickerText> window_names_;
    // The windows drawn, which the full view takes in.
    std::vector<QCPRange> windows_;
};

}  // namespace kelmarin
