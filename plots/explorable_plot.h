// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The base of the scan plot and the profile: panning, zooming and the full view by mouse, and
// the headings and legend row above the plotted area.

#include <qcustomplot.h>

#include <vector>

namespace kelmarin {

// A plot the mouse can explore: drag to pan, the wheel to zoom, on both axes; a double-click
// brings back the full view.
class ExplorablePlot : public QCustomPlot {
    Q_OBJECT

public:
    explicit ExplorablePlot(QWidget* parent = nullptr);

    // Sets the axes to take in everything drawn, and the horizontal ranges given to
    // SetFullViewExtent, with a margin so that points on the edge stay visible; then redraws.
    void ShowFullView();

protected:
    // Horizontal ranges the full view takes in besides the plotted data (shaded windows).
    void SetFullViewExtent(std::vector<QCPRange> horizontal) { extent_ = std::move(horizontal); }

    // A line of text above the plotted area, under those added before; named `name`.
    QCPTextElement* AddHeading(const QString& name, int point_size, bool bold);
    // The legend in one row above the plotted area, under the headings, where it hides no point.
    void AddLegendRow();

private:
    std::vector<QCPRange> extent_;
    int rows_above_ = 0;
};

}  // namespace kelmarin
