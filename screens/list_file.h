// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file viewer (TListFileForm): a file's text, and beside it the plot of a scan file, shown
// over the file selection screen.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engine/analysis_settings.h"
#include "framework/form.h"
#include "screens/growing_places.h"
#include "screens/scan_file_panel.h"

namespace kelmarin {

// The file viewer: shows a file's text, over the file selection screen, modally; beside the
// text, the plot of a file that reads as a scan file.
//
// Each control keeps the program's own name as its object name, which the tests and assistive
// tools find it by:
//
//   object name     member           role
//   Title1          title_label_     "File Check :"
//   Bevel1          title_bar_       the bar behind the title, the name and RETURN
//   FileName        file_name_edit_  the name of the file shown
//   OutBox          text_box_        the file's text
//   ReturnFileList  return_button_   RETURN
//   PlotPanel       plot_panel_      the plot of a scan file, beside the text
class TListFileForm : public Form {
    Q_OBJECT

public:
    // Files above this size are refused rather than loaded into the text box.
    static constexpr qint64 Capacity = 16 * 1024 * 1024;

    TListFileForm();

    void ReturnFileListClick(QObject* sender);

    // Shows the file `name` of `directory`: its name, its text (LoadFile) and its plot
    // (ShowScanPlot). The name stands even when the text raises.
    void Open(const QString& directory, const QString& name, const AnalysisSettings& settings);

    // Replaces OutBox's text with the file `name` of `directory`, one line of the box per line
    // of the file. Raises "Cannot open file <name>" or "Text exceeds memo capacity".
    void LoadFile(const QString& directory, const QString& name);
    // Shows the plot of the file `name` of `directory` analysed with `settings` (the settings
    // screen's texts), when it reads as a scan file; otherwise hides the plot and gives the
    // window back its own size. What the analysis finds, a file it cannot read included, is said
    // in the plot, never raised: the text shows whatever the plot finds.
    void ShowScanPlot(const QString& directory, const QString& name,
                      const AnalysisSettings& settings);

protected:
    // Past the size it opened at, the text (and the plot beside it) take the extra room.
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowPlotPanel(bool shown);
    void MakeGrowingPlaces();
    void Arrange();

    QLabel* title_label_;
    QFrame* title_bar_;
    QLineEdit* file_name_edit_;
    QPlainTextEdit* text_box_;
    QPushButton* return_button_;
    // Beside OutBox, shown for a scan file only; the window widens to the right to hold it.
    ScanFilePanel* plot_panel_;
    bool plot_shown_ = false;
    // For the text alone, and for the text with the plot.
    GrowingPlaces text_places_;
    GrowingPlaces plot_places_;
};

}  // namespace kelmarin
