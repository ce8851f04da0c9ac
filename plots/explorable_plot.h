// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

private:
    std::vector<QCPRange> extent_;
};

}  // namespace kelmarin
