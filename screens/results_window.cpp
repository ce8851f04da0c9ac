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
#include "engine/quoted_excerpt.h"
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

}  // namespace

ResultsWindow::ResultsWindow()
    : table_(new QTableView(this)),
      save_button_(new QPushButton(QStringLiteral("Save as CSV..."), this)),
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

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_button_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    connect(save_button_, &QPushButton::clicked, this, &ResultsWindow::SaveClick);
    resize(900, 480);
}

void ResultsWindow::ShowRun(std::shared_ptr<const std::vector<FileRecord>> records) {
    records_ = std::move(records);
    model_.SetRecords(records_);
    table_->resizeColumnsToContents();
}

// A table that cannot be written is reported here: nothing is thrown back into the event loop.
void ResultsWindow::SaveClick() {
    try {
        const QString name = choose_name_(this);
        if (name.isEmpty()) return;
        const std::string path = FileNameBytes(name).toStdString();
        const auto taken = protected_files_ ? protected_files_().Match(path) : std::nullopt;
        if (taken) {
            report_error_(QString::fromStdString("The table was not saved: " + QuotedName(path) +
                                                 " is " + *taken +
                                                 ", which a table never replaces"));
            return;
        }
        Save(path);
    } catch (const std::exception& error) {
        report_error_(QString::fromUtf8(error.what()));
    }
}

// The same bytes as the peaks table the run wrote beside its reports.
void ResultsWindow::Save(const std::string& path) const {
    std::string table = PeaksTableHeader();
    if (records_) {
        for (const FileRecord& record : *records_) AppendPeaksRows(table, record);
    }
    OutputFile file("the results table");
    if (!file.Open(path) || !file.Write(table) || !file.Commit())
        report_error_(QString::fromStdString(file.Problem().value_or("The table was not saved")));
}

}  // namespace kelmarin
