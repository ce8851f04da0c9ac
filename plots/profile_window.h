// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>
#include <vector>

#include "engine/batch_run.h"
#include "plots/plot_buttons.h"
#include "plots/profile_plot.h"

namespace kelmarin {

// The profile of a run's samples, with the choice of analyte (shown only when the run has more
// than one with statistics), of SE or SD error bars, the depth option and the buttons. A window
// of its own when it has no parent.
//
// The chooser is the combo box "Analyte" (its object and accessible name); it lists the run's
// analytes in the run's order, oxygen first when it was measured.
class ProfileWindow : public QWidget {
    Q_OBJECT

public:
    explicit ProfileWindow(QWidget* parent = nullptr);

    // Shows the samples of the run whose files these are; any records may be among them, those
    // without statistics count for nothing. The analyte chosen before stays chosen when the run
    // has it.
    void ShowRun(const std::vector<FileRecord>& records);

    ProfilePlot* Plot() const { return plot_; }
    QComboBox* Analyte() const { return analyte_; }
    QRadioButton* StandardError() const { return standard_error_; }
    QRadioButton* StandardDeviation() const { return standard_deviation_; }
    QCheckBox* DepthDownwards() const { return depth_downwards_; }
    PlotButtons* Buttons() const { return buttons_; }

private:
    void ShowChoices(const std::vector<FileRecord>& records);
    void ShowChosenView();

    ProfilePlot* plot_;
    // The chooser with its label, before the other options in the order of Tab.
    QWidget* analyte_choice_;
    QLabel* analyte_label_;
    QComboBox* analyte_;
    QRadioButton* standard_error_;
    QRadioButton* standard_deviation_;
    QCheckBox* depth_downwards_;
    PlotButtons* buttons_;
    // One a choice of the chooser, in its order; before any run, an empty one.
    std::vector<Profile> profiles_{Profile{}};
};

}  // namespace kelmarin
