// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/profile_window.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/quoted_excerpt.h"
#include "plots/profile_data.h"
#include "plots/qt_conversions.h"

namespace kelmarin {

// Builds the window's controls and keeps its plot in step with three inputs: the run, the window's
// own choices and the selection of replicates left out. Each of them ends in ShowChosenView, which
// counts the profile afresh from the stored records. The analyte, error bar, depth and axis
// controls lead there directly; the flag check box goes round through the selection, whose Changed
// signal comes back by SelectionChanged. ShowRun refills the analyte list before it draws, since
// the drawing looks up the chosen name there.
ProfileWindow::ProfileWindow(QWidget* parent)
    : QWidget(parent),
      plot_(new ProfilePlot(this)),
      analyte_choice_(new QWidget(this)),
      analyte_label_(new QLabel(QStringLiteral("&Analyte:"), analyte_choice_)),
      analyte_(new QComboBox(analyte_choice_)),
      standard_error_(new QRadioButton(QStringLiteral("SE"), this)),
      standard_deviation_(new QRadioButton(QStringLiteral("SD"), this)),
      depth_downwards_(new QCheckBox(QStringLiteral("Depth grows downwards"), this)),
      // Made here, in the order of Tab: after the depth option, before the buttons.
      along_choice_(new QWidget(this)),
      along_(new QComboBox(along_choice_)),
      leave_out_flagged_(new QCheckBox(QStringLiteral("Leave out flagged"), this)),
      buttons_(new PlotButtons(plot_, this)) {
    setObjectName(QStringLiteral("ProfileWindow"));
    setWindowTitle(QStringLiteral("Profile"));
    analyte_->setObjectName(QStringLiteral("Analyte"));
    analyte_->setAccessibleName(QStringLiteral("Analyte"));
    analyte_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    analyte_label_->setBuddy(analyte_);
    analyte_choice_->hide();
    standard_error_->setChecked(true);
    depth_downwards_->setToolTip(QStringLiteral(
        "The samples' axis down the page, growing downwards, and the analyte across"));
    // Filled before along_ is connected below: the first addItem() moves the current index from -1
    // to 0, which would otherwise draw a profile from a window still being built.
    MakeAlongChoice();
    leave_out_flagged_->setObjectName(QStringLiteral("LeaveOutFlagged"));
    leave_out_flagged_->setAccessibleName(QStringLiteral("Leave out flagged"));
    leave_out_flagged_->setToolTip(
        QStringLiteral("Statistics without the replicates that carry a flag; the reports keep "
                       "every replicate"));

    // Hidden with its spacing when there is nothing to choose: the window is then as it was
    // before there were several analytes.
    auto* choice_row = new QHBoxLayout(analyte_choice_);
    choice_row->setContentsMargins(0, 0, 0, 0);
    choice_row->addWidget(analyte_label_);
    choice_row->addWidget(analyte_);
    choice_row->addSpacing(16);

    auto* options = new QHBoxLayout;
    options->addWidget(analyte_choice_);
    options->addWidget(new QLabel(QStringLiteral("Error bars:"), this));
    options->addWidget(standard_error_);
    options->addWidget(standard_deviation_);
    options->addSpacing(16);
    options->addWidget(depth_downwards_);
    options->addSpacing(16);
    options->addWidget(along_choice_);
    options->addSpacing(16);
    options->addWidget(leave_out_flagged_);
    options->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addWidget(plot_, 1);
    column->addLayout(options);
    column->addWidget(buttons_);
    plot_->setMinimumSize(400, 300);

    connect(analyte_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ProfileWindow::ShowChosenView);
    // One connection serves both buttons: they share a parent and so exclude each other, and
    // choosing SD unticks SE, which toggles it. Connecting SD as well would draw twice for each
    // change.
    connect(standard_error_, &QRadioButton::toggled, this, &ProfileWindow::ShowChosenView);
    connect(depth_downwards_, &QCheckBox::toggled, this, &ProfileWindow::ShowChosenView);
    connect(along_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ProfileWindow::ShowChosenView);
    // Draws nothing itself: the selection emits Changed, and SelectionChanged redraws. selection_
    // is read at each toggle, so the lambda follows a later SetSelection.
    connect(leave_out_flagged_, &QCheckBox::toggled, this,
            [this](bool left_out) { selection_->SetFlaggedLeftOut(left_out); });
    connect(selection_, &RunSelection::Changed, this, &ProfileWindow::SelectionChanged);
    // The lambda reads directory_ when it is called, so it names the directory of the latest run.
    buttons_->SetSuggestedName([this] {
        return directory_.isEmpty() ? QStringLiteral("profile.png")
                                    : directory_ + QStringLiteral("/profile.png");
    });
}

void ProfileWindow::SetSelection(RunSelection* selection) {
    // Otherwise the former selection would still redraw this window. Only its connections to this
    // window are cut; other views keep theirs.
    disconnect(selection_, nullptr, this, nullptr);
    selection_ = selection;
    connect(selection_, &RunSelection::Changed, this, &ProfileWindow::SelectionChanged);
    SelectionChanged();
}

void ProfileWindow::SelectionChanged() {
    {
        // The box only mirrors the selection here, so its toggled signal must not send the value
        // back.
        const QSignalBlocker quiet(leave_out_flagged_);
        leave_out_flagged_->setChecked(selection_->LeftOut().Flagged);
    }
    ShowChosenView();
}

// The axes in the order of ProfileAxis, each item carrying its value.
void ProfileWindow::MakeAlongChoice() {
    auto* label = new QLabel(QStringLiteral("Al&ong:"), along_choice_);
    along_->setObjectName(QStringLiteral("ProfileAlong"));
    along_->setAccessibleName(QStringLiteral("Profile along"));
    along_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // ShowChosenView reads the axis back from the item's data, not from its row, so each item must
    // carry its own value.
    along_->addItem(QStringLiteral("Aux1 if numeric"), static_cast<int>(ProfileAxis::Default));
    along_->addItem(QStringLiteral("Aux1"), static_cast<int>(ProfileAxis::Aux1));
    along_->addItem(QStringLiteral("Aux2"), static_cast<int>(ProfileAxis::Aux2));
    along_->addItem(QStringLiteral("Sample"), static_cast<int>(ProfileAxis::Sample));
    label->setBuddy(along_);
    auto* row = new QHBoxLayout(along_choice_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(along_);
}

void ProfileWindow::ShowRun(const std::vector<FileRecord>& records, const QString& directory) {
    records_ = records;
    directory_ = directory;
    ShowChoices();
    ShowChosenView();
}

// The chooser shows each name cut as the plot's labels are, so that a long name keeps it a
// control of sane width; the choice is kept by the whole name, which two cut names may share.
void ProfileWindow::ShowChoices() {
    const int index = analyte_->currentIndex();
    // Before the first run the combo box is empty and its index is -1, although names_ already
    // holds oxygen; the range check keeps that index out of names_.
    const std::string chosen = index >= 0 && static_cast<std::size_t>(index) < names_.size()
                                   ? names_[static_cast<std::size_t>(index)]
                                   : std::string();
    // clear(), the first addItem() and setCurrentIndex() can each move the index, and clear()
    // would draw the new records under a name of the old list. ShowRun draws once, when all is in
    // place.
    const QSignalBlocker quiet(analyte_);
    analyte_->clear();
    names_.clear();
    for (const kelmarin::Analyte& analyte : ProfileAnalytes(records_))
        names_.push_back(analyte.Name);
    // A run without statistics of any analyte (oxygen unticked, or no sample completed) shows
    // the plot report's O2, as it has ever done.
    if (names_.empty()) names_.emplace_back(OxygenName);
    for (const std::string& name : names_) analyte_->addItem(Text(ShownName(name)));
    const auto found = std::find(names_.begin(), names_.end(), chosen);
    // A place in names_ is also the row in the combo box: a name found third gives row 2, and one
    // the new run lacks falls back to row 0.
    analyte_->setCurrentIndex(found == names_.end() ? 0 : static_cast<int>(found - names_.begin()));
    analyte_choice_->setVisible(analyte_->count() > 1);
}

void ProfileWindow::ShowChosenView() {
    ProfileView view;
    view.Bars = standard_error_->isChecked() ? ProfileView::ErrorBars::StandardError
                                             : ProfileView::ErrorBars::StandardDeviation;
    view.DepthDownwards = depth_downwards_->isChecked();
    ProfileChoice choice;
    choice.LeaveOutFlagged = selection_->LeftOut().Flagged;
    choice.Unticked = selection_->LeftOut().Unticked;
    choice.Along = static_cast<ProfileAxis>(along_->currentData().toInt());
    // An empty chooser has index -1, which becomes 0: the oxygen that names_ holds before any run.
    const auto chosen = static_cast<std::size_t>(std::max(0, analyte_->currentIndex()));
    plot_->ShowProfile(ProfileOf(records_, names_.at(chosen), choice), view);
}

}  // namespace kelmarin
