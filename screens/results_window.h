// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "engine/batch_run.h"
#include "engine/protected_files.h"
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
// column filled; otherwise it writes the run's own table.
class ResultsWindow : public QWidget {
    Q_OBJECT

public:
    ResultsWindow();

    // Shows the run's `records`, in the run's order.
    void ShowRun(std::shared_ptr<const std::vector<FileRecord>> records);

    // How Save as CSV... asks for the name (the file dialog unless told otherwise), how it
    // reports a table it could not write, and which files it must never replace: those a run
    // read and its reports, gathered when a name is chosen.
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

private:
    void SaveClick();
    void Save(const std::string& path) const;
    void ShowLeftOut();

    std::shared_ptr<const std::vector<FileRecord>> records_;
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
