// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/scan_plot_window.h"

#include <QVBoxLayout>

#include "framework/file_name_text.h"

namespace kelmarin {
namespace {

// Plots one file of a kept run under a note that names the run and its settings. Note and plot are
// both filled from the same RunFile, so they agree whatever has been typed since. The settings are
// quoted as the text the user entered, not as converted numbers.
QString Typed(const std::string& text) {
    return QString::fromStdString(text);
}

QString Describe(const RunFile& file) {
    const AnalysisSettings& settings = file.Run->Settings.Texts;
    const QString measured =
        settings.OxygenChecked
            ? QStringLiteral("Vi %1, Vf %2").arg(Typed(settings.ViText), Typed(settings.VfText))
            : QStringLiteral("oxygen peak not measured");
    // One arg call with all five texts fills the markers in a single pass, so a file name that
    // contains "%2" is shown as it is.
    return QStringLiteral("%1 in %2, as run %3 analysed it: half-width %4, %5")
        .arg(FileNameText(QByteArray::fromStdString(file.Name())),
             FileNameText(QByteArray::fromStdString(settings.Directory)),
             QString::number(file.RunNumber), Typed(settings.SmoothingText), measured);
}

}  // namespace

ScanPlotWindow::ScanPlotWindow() : run_note_(new QLabel(this)), panel_(new ScanFilePanel(this)) {
    setObjectName(QStringLiteral("ScanPlotWindow"));
    setWindowTitle(QStringLiteral("Scan Plot"));
    run_note_->setObjectName(QStringLiteral("RunNote"));
    run_note_->setWordWrap(true);
    run_note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* column = new QVBoxLayout(this);
    column->addWidget(run_note_);
    column->addWidget(panel_, 1);
    resize(720, 560);
}

void ScanPlotWindow::ShowRunFile(const RunFile& file) {
    run_note_->setText(Describe(file));
    // The result is not needed: the panel says in the plot what went wrong, and the window opens
    // either way.
    panel_->ShowFile(file.Path(), file.Run->Settings);
    show();
    raise();
    activateWindow();
}

}  // namespace kelmarin
