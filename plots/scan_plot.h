// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scan plot: one scan's points, smoothed current, windows, chosen points and peak height for
// every analyte, with the status and flags above and the values the reports write.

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
// The windows' names stand in rows above the plotted area and the peak labels inside it, placed
// anew for every drawing (the window's size, a zoom, a picture's size) so that none covers
// another or reaches past its area: a peak label goes to the left of its height, or up or down
// from it, when its own place is taken or too near the edge. An analyte's name is cut as
// ShownName cuts it, and a text still too wide for the plot ends in "…".
//
// The parts carry object names, so that they can be found: the headings "title", "subtitle",
// "status" (with how each point was chosen) and "flags"; the legend "legend"; the graphs "points",
// "smoothed", "maximum" and "minimum"; the items "Vi window", "Vf window", "Vi window name",
// "Vf window name", "peak height", "minimum level", "peak label", "peak label line" (from a
// label that had to stand away from its height to the height) and "message" (what stands
// instead of the measurement). Oxygen's parts keep these names; another analyte's carry its name
// after them: "Vi window HS-", "Vi window name HS-", "maximum HS-", "peak label HS-".
class ScanPlot : public ExplorablePlot {
    Q_OBJECT

public:
    explicit ScanPlot(QWidget* parent = nullptr);

    // Replaces what the plot shows, in its full view.
    void ShowAnalysis(const ScanAnalysis& analysis);

protected:
    // Places the windows' names and the peak labels for the layout just made.
    void updateLayout() override;

private:
    struct PeakLook;
    // A window's name, over the window's span of potentials.
    struct WindowName {
        QCPItemText* item;
        QString text;
        double lower;
        double upper;
    };
    // A peak's label, at a point in the plot's coordinates: beside the middle of its height, or
    // under the top of the plotted area over its Vf window when it has no height.
    struct PeakLabel {
        QCPItemText* item;
        // From the point to the label, while the label stands away from it.
        QCPItemLine* leader;
        QString text;
        double potential;
        double current;
        bool beside;
    };

    // Returns the height of the rows the names take above the plotted area.
    int PlaceWindowNames();
    void PlacePeakLabels();
    // The status and flags headings as the analysis gives them, and cut to the plot's height.
    void KeepWholeHeadings();
    void FitHeadings();

    void Clear();
    void ShowTitle(const ScanAnalysis& analysis);
    void ShowPoints(const ScanAnalysis& analysis);
    void ShowOxygenAlone(const ScanAnalysis& analysis);
    void ShowEveryAnalyte(const ScanAnalysis& analysis);
    void ShowPeak(const AnalytePeak& peak, const PeakLook& look);
    // The window's shade and name; `part` names the shade ("Vi window") before the look's
    // suffix.
    void ShowWindow(const PotentialWindow& window, const QString& part, const PeakLook& look,
                    const QString& tick, const QColor& colour);
    void ShowChoice(const PointChoice& point, bool draw_unchosen, const QString& name,
                    const QString& entry, const QColor& colour,
                    QCPScatterStyle::ScatterShape shape);
    void ShowPeakHeight(const AnalytePeak& peak, const PeakLook& look);
    void ShowNoPoint(const AnalytePeak& peak, const PeakLook& look);
    void ShowBaseline(const AnalytePeak& peak, const PeakLook& look);
    // A label named `name` with its leader line named `leader`, laid out with the others.
    void AddPeakLabel(const QString& name, const QString& leader, const QString& text,
                      const PeakLook& look, double potential, double current, bool beside);
    void AddPeakLabel(const AnalytePeak& peak, const PeakLook& look, double potential,
                      double current, bool beside);
    void ShowProblems(const ScanAnalysis& analysis);
    void ShowFlags(const ScanAnalysis& analysis);
    void ShowMessage(const QString& text);

    QCPTextElement* title_;
    QCPTextElement* subtitle_;
    QCPTextElement* status_;
    QCPTextElement* flags_;
    // Their whole texts: many flagged analytes can say more than a plot has room for.
    QString status_whole_;
    QString flags_whole_;
    // The windows' names, along the top, where no point or label lies, and the peak labels.
    std::vector<WindowName> window_names_;
    std::vector<PeakLabel> peak_labels_;
    // The windows drawn, which the full view takes in.
    std::vector<QCPRange> windows_;
};

}  // namespace kelmarin
