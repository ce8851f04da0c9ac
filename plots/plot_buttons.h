// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The buttons under every plot, Full view and Save picture..., with what saving a picture asks
// of the window that holds them.

#include <QPushButton>
#include <QWidget>
#include <functional>

#include "engine/protected_files.h"
#include "plots/explorable_plot.h"
#include "plots/plot_saving.h"

namespace kelmarin {

// The buttons under a plot: "Full view" and "Save picture...", which asks for a PNG or PDF name
// and writes the picture there.
class PlotButtons : public QWidget {
    Q_OBJECT

public:
    using ErrorReporter = std::function<void(const QString& message)>;

    PlotButtons(ExplorablePlot* plot, QWidget* parent = nullptr);

    QPushButton* FullView() const { return full_view_; }
    QPushButton* Save() const { return save_; }

    // How Save asks for the name (the file dialog unless told otherwise), and how it reports a
    // picture it could not write (a message box unless told otherwise: a window passes its
    // program's error box).
    void SetNameChooser(PictureNameChooser chooser) { choose_name_ = std::move(chooser); }
    // The directory and name the file dialog offers, asked when Save is pressed; without it the
    // dialog opens where it last was, with no name.
    using NameSuggestion = std::function<QString()>;
    void SetSuggestedName(NameSuggestion suggestion) { suggest_name_ = std::move(suggestion); }
    QString SuggestedName() const { return suggest_name_ ? suggest_name_() : QString(); }
    void SetErrorReporter(ErrorReporter reporter) { report_error_ = std::move(reporter); }
    // Files a picture must never take the place of, such as the files a run read and its
    // reports, gathered when a name is chosen: a name that is one of them is refused through the
    // error reporter, and nothing is written.
    using ProtectedFilesSource = std::function<ProtectedFiles()>;
    void SetProtectedFiles(ProtectedFilesSource files) { protected_files_ = std::move(files); }

private:
    void SaveClick();

    ExplorablePlot* plot_;
    QPushButton* full_view_;
    QPushButton* save_;
    PictureNameChooser choose_name_;
    NameSuggestion suggest_name_;
    ErrorReporter report_error_;
    ProtectedFilesSource protected_files_;
};

}  // namespace kelmarin
