// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/scan_plot_panel.h"

#include <QVBoxLayout>

namespace kelmarin {

// Stacks a plot above the buttons built from it, so plot_ must stay declared before buttons_.
ScanPlotPanel::ScanPlotPanel(QWidget* parent)
    : QWidget(parent), plot_(new ScanPlot(this)), buttons_(new PlotButtons(plot_, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 against the buttons' 0 gives the plot the spare height.
    column->addWidget(plot_, 1);
    column->addWidget(buttons_);
    plot_->setMinimumSize(360, 260);
}

}  // namespace kelmarin
