// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/results_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <exception>
#include <string>
#include <utility>

#include "engine/output_file.h"
#include "engine/peaks_table.h"
#include "engine/sample_recount.h"
#include "framework/error_box.h"
#include "framework/file_name_text.h"

namespace kelmarin {
namespace {

QString ChooseCsvName(QWidget* parent) {
    QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Save the results table"),
                                                QString(), QStringLiteral("CSV table (*.csv)"));
    // A name typed without its ending gets it.
    if (!name.isEmpty() && !name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        name += QStringLiteral(".csv");
    return name;
}

// The run's records with each completing record's statistics recounted over what `leave_out`
// keeps: a sample's records run up to the one completing it, which carries the sample's flags.
std::vector<FileRecord> Recounted(const std::vector<FileRecord>& records,
                                  const LeaveOut& leave_out) {
    std::vector<FileRecord> recounted;
    std::vector<FileRecord> sample;
    for (const FileRecord& record : records) {
        sample.push_back(record);
        if (record.SampleFlags.empty()) continue;
        FileRecord completing = RecountedRecord(sample, leave_out);
        sample.pop_back();
        for (FileRecord& replicate : sample) recounted.push_back(std::move(replicate));
        recounted.push_back(std::move(completing));
        sample.clear();
    }
    for (FileRecord& rest : sample) recounted.push_back(std::move(rest));
    return recounted;
}

QString Replicates(int count) {
    return count == 1 ? QStringLiteral("1 replicate") : QStringLiteral("%1 replicates").arg(count);
}

const QString WhatTicksDo = QStringLiteral(
    "Unticking a replicate leaves its file out of its sample's statistics of every analyte. "
    "Save as CSV... writes the run's table, or, while replicates are left out, these "
    "statistics with the left_out column filled.");

}  // namespace

ResultsWindow::ResultsWindow()
    : table_(new QTableView(this)),
      save_button_(new QPushButton(QStringLiteral("Save as CSV..."), this)),
      leave_out_box_(new QCheckBox(QStringLiteral("Leave out flagged"), this)),
      left_out_label_(new QLabel(this)),
      choose_name_(ChooseCsvName),
      report_error_(ShowErrorBox) {
    setObjectName(QStringLiteral("ResultsWindow"));
    setWindowTitle(QStringLiteral("Results"));
    sorted_.setSourceModel(&model_);
    sorted_.setSortRole(ResultsTableModel::SortRole);
    table_->setObjectName(QStringLiteral("ResultsTable"));
    table_->setAccessibleName(QStringLiteral("Results table"));
    table_->setModel(&sorted_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(ResultsTableModel::Position, Qt::AscendingOrder);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    save_button_->setObjectName(QStringLiteral("SaveCsv"));
    save_button_->setAccessibleName(QStringLiteral("Save as CSV"));
    save_button_->setToolTip(QStringLiteral("Write the run's peaks table to a CSV file"));
    save_button_->setAutoDefault(false);
    leave_out_box_->setObjectName(QStringLiteral("LeaveOutFlagged"));
    leave_out_box_->setToolTip(
        QStringLiteral("Leave the flagged replicates out of the AVG, SD and SE columns"));
    left_out_label_->setObjectName(QStringLiteral("LeftOutNote"));
    left_out_label_->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(leave_out_box_);
    buttons->addWidget(left_out_label_, 1);
    buttons->addWidget(save_button_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    connect(save_button_, &QPushButton::clicked, this, &ResultsWindow::SaveClick);
    connect(leave_out_box_, &QCheckBox::toggled, &model_, &ResultsTableModel::SetLeaveOutFlagged);
    connect(&model_, &ResultsTableModel::LeaveOutChanged, this, &ResultsWindow::ShowLeftOut);
    ShowLeftOut();
    resize(900, 480);
}

void ResultsWindow::ShowRun(std::shared_ptr<const std::vector<FileRecord>> records) {
    records_ = std::move(records);
    model_.SetRecords(records_);
    table_->resizeColumnsToContents();
    ShowLeftOut();
}

void ResultsWindow::ShowLeftOut() {
    const ResultsTableModel::LeftOutCount count = model_.LeftOutReplicates();
    const int total = count.flagged + count.unticked;
    const QString counted =
        total == 0 ? QStringLiteral("Statistics count every kept replicate.")
                   : QStringLiteral("Statistics leave out %1: %2 flagged, %3 unticked by hand.")
                         .arg(Replicates(total))
                         .arg(count.flagged)
                         .arg(count.unticked);
    left_out_label_->setText(counted + u' ' + WhatTicksDo);
    left_out_label_->setAccessibleName(counted);
}

// A table that cannot be written is reported here: nothing is thrown back into the event loop.
void ResultsWindow::SaveClick() {
    try {
        const QString name = choose_name_(this);
        if (name.isEmpty()) return;
        const std::string path = FileNameBytes(name).toStdString();
        const auto refusal =
            protected_files_ ? protected_files_().RefusalToSave(path, "table") : std::nullopt;
        if (refusal) {
            report_error_(QString::fromStdString(*refusal));
            return;
        }
        Save(path);
    } catch (const std::exception& error) {
        report_error_(QString::fromUtf8(error.what()));
    }
}

// The same bytes as the peaks table the run wrote beside its reports, unless the statistics
// shown leave replicates out: then the table holds those, and says how many each left out.
void ResultsWindow::Save(const std::string& path) const {
    std::string table = PeaksTableHeader();
    if (records_) {
        const LeaveOut& leave_out = model_.LeftOut();
        const std::vector<FileRecord> recounted =
            leave_out.Any() ? Recounted(*records_, leave_out) : std::vector<FileRecord>{};
        for (const FileRecord& record : leave_out.Any() ? recounted : *records_)
            AppendPeaksRows(table, record);
    }
    OutputFile file("the results table");
    if (!file.Open(path) || !file.Write(table) || !file.Commit())
        report_error_(QString::fromStdString(file.Problem().value_or("The table was not saved")));
}

}  // namespace kelmarin
