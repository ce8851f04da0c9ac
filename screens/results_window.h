// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Results window: a run's table of heights, concentrations and statistics, sortable, with
// the replicates left out by choice, and its saving as a CSV file.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "engine/file_record.h"
#include "engine/protected_files.h"
#include "plots/run_selection.h"
#include "screens/results_table_model.h"

namespace kelmarin {

// The table of a run: a row per listed file and analyte, with heights, concentrations and each
// sample's statistics; a click on a column's head sorts by it. Save as CSV... writes the run's
// peaks table to a file the user names. A window of its own, not modal, that the review screen
// opens and reuses.
//
//   object name   member        role
//   ResultsTable  table_        the table, "Results table"
//   SaveCsv       save_button_  "Save as CSV...": the peaks table of the run to a file
//   LeaveOutFlagged leave_out_box_ "Leave out flagged": the statistics leave flagged replicates out
//   LeftOutNote   left_out_label_ how many replicates the statistics leave out, and what the
//                               ticks and Save as CSV... do
//
// While the statistics leave replicates out, Save as CSV... writes them, with the left_out
// column filled and each left-out row not counted; otherwise it writes the run's own table.
// What is left out is the run's selection, which the profile shares (SetSelection).
//
// The window opens wide enough for every column, as far as the screen allows; once shown, it
// keeps the size its user gives it.
class ResultsWindow : public QWidget {
    Q_OBJECT

public:
    ResultsWindow();

    // Shows the run's `records`, in the run's order, read from `directory`, where Save as CSV...
    // offers to write. Another run's records count every replicate again.
    void ShowRun(std::shared_ptr<const std::vector<FileRecord>> records,
                 const QString& directory = {});
    // The selection of the replicates left out, shared with the run's other views; it outlives
    // this window.
    void SetSelection(RunSelection* selection);

    // Sizes the window to show every column within `room` (a screen's available area), its
    // height as it is; what the columns need beyond the room is scrolled to.
    void FitColumns(const QRect& room);

    // The name Save as CSV... offers: in the run's directory, one that a save there accepts.
    QString SuggestedName() const;

    // How Save as CSV... asks for the name (the save dialog at SuggestedName unless told
    // otherwise), how it reports a table it could not write, and which files it must never
    // replace: those a run read and its reports, gathered when a name is chosen.
    using NameChooser = std::function<QString(QWidget* parent)>;
    using ErrorReporter = std::function<void(const QString& message)>;
    using ProtectedFilesSource = std::function<ProtectedFiles()>;
    void SetNameChooser(NameChooser chooser) { choose_name_ = std::move(chooser); }
    void SetErrorReporter(ErrorReporter reporter) { report_error_ = std::move(reporter); }
    void SetProtectedFiles(ProtectedFilesSource files) { protected_files_ = std::move(files); }

    QTableView* Table() const { return table_; }
    QPushButton* SaveButton() const { return save_button_; }
    QCheckBox* LeaveOutBox() const { return leave_out_box_; }
    QLabel* LeftOutLabel() const { return left_out_label_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SaveClick();
    void Save(const std::string& path) const;
    void ShowLeftOut();

    std::shared_ptr<const std::vector<FileRecord>> records_;
    QString directory_;
    // Set once the window has been sized for its columns, at its first showing.
    bool sized_ = false;
    ResultsTableModel model_;
    QSortFilterProxyModel sorted_;
    QTableView* table_;
    QPushButton* save_button_;
    QCheckBox* leave_out_box_;
    QLabel* left_out_label_;
    NameChooser choose_name_;
    ErrorReporter report_error_;
    ProtectedFilesSource protected_files_;
};

}  // namespace kelmarin
