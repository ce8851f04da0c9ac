// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/profile_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelmarin {

ProfileWindow::ProfileWindow(QWidget* parent)
    : QWidget(parent),
      plot_(new ProfilePlot(this)),
      standard_error_(new QRadioButton(QStringLiteral("SE"), this)),
      standard_deviation_(new QRadioButton(QStringLiteral("SD"), this)),
      depth_downwards_(new QCheckBox(QStringLiteral("Depth grows downwards"), this)),
      buttons_(new PlotButtons(plot_, this)) {
    setObjectName(QStringLiteral("ProfileWindow"));
    setWindowTitle(QStringLiteral("Profile"));
    standard_error_->setChecked(true);
    depth_downwards_->setToolTip(
        QStringLiteral("The samples' axis down the page, growing downwards, and O2 across"));

    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Error bars:"), this));
    options->addWidget(standard_error_);
    options->addWidget(standard_deviation_);
    options->addSpacing(16);
    options->addWidget(depth_downwards_);
    options->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addWidget(plot_, 1);
    column->addLayout(options);
    column->addWidget(buttons_);
    plot_->setMinimumSize(400, 300);

    connect(standard_error_, &QRadioButton::toggled, this, &ProfileWindow::ShowChosenView);
    connect(depth_downwards_, &QCheckBox::toggled, this, &ProfileWindow::ShowChosenView);
}

void ProfileWindow::ShowRun(const std::vector<FileRecord>& records) {
    profile_ = ProfileOfRun(records);
    ShowChosenView();
}

void ProfileWindow::ShowChosenView() {
    ProfileView view;
    view.Bars = standard_error_->isChecked() ? ProfileView::ErrorBars::StandardError
                                             : ProfileView::ErrorBars::StandardDeviation;
    view.DepthDownwards = depth_downwards_->isChecked();
    plot_->ShowProfile(profile_, view);
}

}  // namespace kelmarin
