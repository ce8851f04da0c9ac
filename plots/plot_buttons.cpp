// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/plot_buttons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <exception>
#include <optional>
#include <string>

namespace kelmarin {

// Lays out the two buttons under one plot and carries a save from the click to the written file: a
// name is chosen, compared with the protected files, and only then handed to SavePlot. The
// chooser, the suggestion, the protected files and the error reporter are std::function members,
// so a setter called after construction takes effect at the next click. The constructor fills in
// defaults only for the chooser and the reporter.
PlotButtons::PlotButtons(ExplorablePlot* plot, QWidget* parent)
    : QWidget(parent),
      plot_(plot),
      full_view_(new QPushButton(QStringLiteral("Full view"), this)),
      save_(new QPushButton(QStringLiteral("Save picture..."), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(full_view_);
    row->addWidget(save_);
    full_view_->setToolTip(QStringLiteral("Show everything plotted (or double-click the plot)"));
    save_->setToolTip(QStringLiteral("Save the plot as a PNG picture or a PDF document"));
    connect(full_view_, &QPushButton::clicked, plot_, &ExplorablePlot::ShowFullView);
    connect(save_, &QPushButton::clicked, this, &PlotButtons::SaveClick);
    choose_name_ = [this](QWidget* owner) { return ChoosePictureName(owner, SuggestedName()); };
    report_error_ = [this](const QString& message) {
        QMessageBox::critical(this, QApplication::applicationDisplayName(), message);
    };
}

// A picture that cannot be written is reported here: nothing is thrown back into the event loop.
void PlotButtons::SaveClick() {
    try {
        const QString name = choose_name_(window());
        // An empty name means the user cancelled, so nothing is reported.
        if (name.isEmpty()) return;
        const std::string path = name.toStdString();
        // Without a protected files source no name is refused here.
        const auto refusal =
            protected_files_ ? protected_files_().RefusalToSave(path, "picture") : std::nullopt;
        if (refusal) {
            report_error_(QString::fromStdString(*refusal));
            return;
        }
        SavePlot(*plot_, name);
    } catch (const std::exception& error) {
        report_error_(QString::fromUtf8(error.what()));
    }
}

}  // namespace kelmarin
