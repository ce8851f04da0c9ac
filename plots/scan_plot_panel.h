// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scan plot with its buttons, as one widget for a window to place; the windows' scan file
// panel (screens/scan_file_panel.h) builds on it.

#include <QWidget>

#include "engine/scan_analysis.h"
#include "plots/plot_buttons.h"
#include "plots/scan_plot.h"

namespace kelmarin {

// A scan plot with its buttons under it, ready to be placed in a window.
class ScanPlotPanel : public QWidget {
    Q_OBJECT

public:
    explicit ScanPlotPanel(QWidget* parent = nullptr);

    void ShowAnalysis(const ScanAnalysis& analysis) { plot_->ShowAnalysis(analysis); }

    ScanPlot* Plot() const { return plot_; }
    PlotButtons* Buttons() const { return buttons_; }

private:
    ScanPlot* plot_;
    PlotButtons* buttons_;
};

}  // namespace kelmarin
