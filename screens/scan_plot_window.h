// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window that plots a file of a run with that run's settings, opened from the review screen.

#include <QLabel>
#include <QWidget>

#include "screens/run_history.h"
#include "screens/scan_file_panel.h"

namespace kelmarin {

// A file of a run plotted as that run analysed it, with the run's settings, whatever the
// settings screen says now; above the plot, which file and which settings. A window of its own,
// not modal, that the review screen opens and reuses.
class ScanPlotWindow : public QWidget {
    Q_OBJECT

public:
    ScanPlotWindow();

    // Shows `file` and brings the window to the front.
    void ShowRunFile(const RunFile& file);

    QLabel* RunNote() const { return run_note_; }
    ScanFilePanel* Panel() const { return panel_; }

private:
    QLabel* run_note_;
    ScanFilePanel* panel_;
};

}  // namespace kelmarin
