// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>
#include <QRadioButton>
#include <QWidget>
#include <vector>

#include "engine/batch_run.h"
#include "plots/plot_buttons.h"
#include "plots/profile_plot.h"

namespace kelmarin {

// The profile of a run's samples, with the choice of SE or SD error bars, the depth option and
// the buttons. A window of its own when it has no parent.
class ProfileWindow : public QWidget {
    Q_OBJECT

public:
    explicit ProfileWindow(QWidget* parent = nullptr);

    // Shows the samples of the run whose files these are.
    void ShowRun(const std::vector<FileRecord>& records);

    ProfilePlot* Plot() const { return plot_; }
    QRadioButton* StandardError() const { return standard_error_; }
    QRadioButton* StandardDeviation() const { return standard_deviation_; }
    QCheckBox* DepthDownwards() const { return depth_downwards_; }
    PlotButtons* Buttons() const { return buttons_; }

private:
    void ShowChosenView();

    ProfilePlot* plot_;
    QRadioButton* standard_error_;
    QRadioButton* standard_deviation_;
    QCheckBox* depth_downwards_;
    PlotButtons* buttons_;
    Profile profile_;
};

}  // namespace kelmarin
