// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Profile window: the profile plot with its choices (analyte, error bars, depth, axis,
// flagged replicates left out) and its buttons, opened from the review screen.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>
#include <string>
#include <vector>

#include "engine/file_record.h"
#include "plots/plot_buttons.h"
#include "plots/profile_plot.h"
#include "plots/run_selection.h"

namespace kelmarin {

// The profile of a run's samples, with the choice of analyte (shown only when the run has more
// than one with statistics), of SE or SD error bars, the depth option, what the samples stand
// along, whether the statistics leave flagged replicates out, and the buttons. A window of its
// own when it has no parent.
//
// The chooser is the combo box "Analyte" (its object and accessible name); it lists the run's
// analytes in the run's order, oxygen first when it was measured, each name cut to ShownName.
// The combo box "ProfileAlong" (accessible name "Profile along") offers the default, Aux1, Aux2
// and the sample number; the check box "LeaveOutFlagged" (accessible name "Leave out flagged")
// recounts the statistics without the flagged replicates. What the statistics leave out is the
// run's selection, shared with the Results window: its ticks count here too, and the check box is
// the same choice as the one there.
class ProfileWindow : public QWidget {
    Q_OBJECT

public:
    explicit ProfileWindow(QWidget* parent = nullptr);

    // Shows the samples of the run whose files these are; any records may be among them, those
    // without statistics count for nothing. The analyte chosen before stays chosen when the run
    // has it. Save picture... offers profile.png in `directory`, the run's.
    void ShowRun(const std::vector<FileRecord>& records, const QString& directory = {});
    // The selection of the replicates left out, shared with the run's other views; it outlives
    // this window. The window's own until then.
    void SetSelection(RunSelection* selection);

    ProfilePlot* Plot() const { return plot_; }
    QComboBox* Analyte() const { return analyte_; }
    QRadioButton* StandardError() const { return standard_error_; }
    QRadioButton* StandardDeviation() const { return standard_deviation_; }
    QCheckBox* DepthDownwards() const { return depth_downwards_; }
    QComboBox* Along() const { return along_; }
    QCheckBox* LeaveOutFlagged() const { return leave_out_flagged_; }
    PlotButtons* Buttons() const { return buttons_; }

private:
    void ShowChoices();
    void ShowChosenView();
    void MakeAlongChoice();
    void SelectionChanged();

    ProfilePlot* plot_;
    // The chooser with its label, before the other options in the order of Tab.
    QWidget* analyte_choice_;
    QLabel* analyte_label_;
    QComboBox* analyte_;
    QRadioButton* standard_error_;
    QRadioButton* standard_deviation_;
    QCheckBox* depth_downwards_;
    // The axis chooser with its label.
    QWidget* along_choice_;
    QComboBox* along_;
    QCheckBox* leave_out_flagged_;
    PlotButtons* buttons_;
    // The run shown: its statistics are recounted for every choice.
    std::vector<FileRecord> records_;
    QString directory_;
    RunSelection own_selection_;
    RunSelection* selection_ = &own_selection_;
    // The analytes the chooser offers, in its order; before any run, oxygen.
    std::vector<std::string> names_{std::string(OxygenName)};
};

}  // namespace kelmarin
