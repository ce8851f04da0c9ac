// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/results_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/output_file.h"
#include "engine/peaks_table.h"
#include "framework/error_box.h"
#include "framework/file_name_text.h"
#include "plots/save_dialog.h"

namespace kelmarin {
namespace {

// The run's own peaks table is refused as a target; the name offered beside it is one a save
// there writes.
constexpr const char* SuggestedStem = "KelmarinResults";

// The plural covers every count but 1. ShowLeftOut calls this only for a total other than 0, so "0
// replicates" does not reach the note.
QString Replicates(int count) {
    return count == 1 ? QStringLiteral("1 replicate") : QStringLiteral("%1 replicates").arg(count);
}

const QString WhatTicksDo = QStringLiteral(
    "Unticking a replicate leaves its file out of its sample's statistics of every analyte, "
    "here and in the profile. Save as CSV... writes the run's table, or, while replicates are "
    "left out, these statistics with the left_out column filled and the left-out rows not "
    "counted.");

}  // namespace

// The widgets are children of the window, which deletes them. The last ShowLeftOut fills the note
// before any run is shown, which works because the model starts with a selection of its own.
ResultsWindow::ResultsWindow()
    : table_(new QTableView(this)),
      save_button_(new QPushButton(QStringLiteral("Save as CSV..."), this)),
      leave_out_box_(new QCheckBox(QStringLiteral("Leave out flagged"), this)),
      left_out_label_(new QLabel(this)),
      report_error_(ShowErrorBox) {
    // SuggestedName runs at each call, not here, so the offer follows the directory and the
    // protected files of that moment. SetNameChooser replaces this whole function.
    choose_name_ = [this](QWidget* owner) {
        return AskSaveName(owner, QStringLiteral("Save the results table"), SuggestedName(),
                           {{QStringLiteral("CSV table (*.csv)"), QStringLiteral("csv")}});
    };
    setObjectName(QStringLiteral("ResultsWindow"));
    setWindowTitle(QStringLiteral("Results"));
    // The proxy stands between model and table: sorting reorders only what the table shows, and
    // the model's rows stay as they were. Without SortRole the proxy would compare the displayed
    // text, where "10" comes before "9".
    sorted_.setSourceModel(&model_);
    sorted_.setSortRole(ResultsTableModel::SortRole);
    table_->setObjectName(QStringLiteral("ResultsTable"));
    table_->setAccessibleName(QStringLiteral("Results table"));
    table_->setModel(&sorted_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(ResultsTableModel::Position, Qt::AscendingOrder);
    // This stops cell editors from opening, not the ticks: the item delegate handles a click on a
    // check box itself and passes it to the model's setData.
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
    // The selection is looked up at each toggle, not captured, so the box acts on the shared one
    // as soon as SetSelection has replaced the model's own.
    connect(leave_out_box_, &QCheckBox::toggled, this,
            [this](bool left_out) { model_.Selection().SetFlaggedLeftOut(left_out); });
    connect(&model_, &ResultsTableModel::LeaveOutChanged, this, &ResultsWindow::ShowLeftOut);
    ShowLeftOut();
    resize(900, 480);
}

void ResultsWindow::SetSelection(RunSelection* selection) {
    model_.SetSelection(selection);
}

// The old ticks must go before the model gets the new records, or they would apply to other files
// at the same positions. Runs are told apart by pointer: showing the same vector again keeps the
// ticks, while an equal copy counts as another run.
void ResultsWindow::ShowRun(std::shared_ptr<const std::vector<FileRecord>> records,
                            const QString& directory) {
    // List positions belong to one run.
    if (records != records_) model_.Selection().ForgetUnticked();
    records_ = std::move(records);
    directory_ = directory;
    model_.SetRecords(records_);
    table_->resizeColumnsToContents();
    // The counts depend on the records as well as on the selection, so the note is written again
    // after SetRecords.
    ShowLeftOut();
}

void ResultsWindow::FitColumns(const QRect& room) {
    const QMargins margins = layout()->contentsMargins();
    // The scroll bar's width is counted even while it is hidden, so that its appearing does not
    // cover part of the last column.
    const int table = table_->horizontalHeader()->length() + 2 * table_->frameWidth() +
                      table_->verticalScrollBar()->sizeHint().width();
    // The window system's frame, once the window has one.
    const int frame = frameGeometry().width() - width();
    const int wanted = table + margins.left() + margins.right();
    // Columns wanting 1200 in a room of 1000 with a frame of 10 give a width of 990. The minimum
    // is applied last, so it wins over a room that is narrower still.
    resize(std::max(std::min(wanted, room.width() - frame), minimumSizeHint().width()), height());
}

void ResultsWindow::showEvent(QShowEvent* event) {
    // A hidden window that is opened again gets this event too; the flag keeps its size from being
    // reset.
    if (!sized_) {
        sized_ = true;
        if (const QScreen* shown_on = screen()) FitColumns(shown_on->availableGeometry());
    }
    QWidget::showEvent(event);
}

// The protected files are gathered once for the whole search. If they hold KelmarinResults.csv,
// KelmarinResults-2.csv is tried next, and so on. The search ends at -99, which is offered without
// being matched; SaveClick checks the chosen name in any case. Without a directory the name stands
// bare.
QString ResultsWindow::SuggestedName() const {
    const QString directory = directory_.isEmpty() ? QString() : directory_ + u'/';
    const ProtectedFiles files = protected_files_ ? protected_files_() : ProtectedFiles();
    QString name = directory + QString::fromLatin1(SuggestedStem) + QStringLiteral(".csv");
    // A run that lists a file of that name: the next free number.
    for (int number = 2; number < 100 && files.Match(FileNameBytes(name).toStdString()); ++number)
        name = directory +
               QStringLiteral("%1-%2.csv").arg(QString::fromLatin1(SuggestedStem)).arg(number);
    return name;
}

void ResultsWindow::ShowLeftOut() {
    {
        // Unblocked, setChecked would emit toggled and write the state just read back into the
        // selection.
        const QSignalBlocker quiet(leave_out_box_);
        leave_out_box_->setChecked(model_.LeftOut().Flagged);
    }
    // The two counts do not overlap, so their sum is the number of replicates: 2 flagged and 1
    // unticked read as "3 replicates: 2 flagged, 1 unticked by hand".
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
        // An empty name means that no file was chosen, and ends the save without a message.
        if (name.isEmpty()) return;
        const std::string path = FileNameBytes(name).toStdString();
        // The user may choose a name other than the one offered, so the final path is checked,
        // against files gathered afresh. With no source set, nothing is refused.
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
// shown leave replicates out: then the table holds those, says how many each left out and which
// rows it does not count.
void ResultsWindow::Save(const std::string& path) const {
    // The whole text is built before the file is opened, so an exception here leaves the target
    // untouched. Before any run the table is its header alone.
    const std::string table =
        records_ ? PeaksTable(*records_, model_.LeftOut()) : PeaksTableHeader();
    OutputFile file("results table");
    // The steps stop at the first that fails, so Commit is reached only after the whole table has
    // been written.
    if (!file.Open(path) || !file.Write(table) || !file.Commit())
        report_error_(QString::fromStdString(file.Problem().value_or("The table was not saved")));
}

}  // namespace kelmarin
