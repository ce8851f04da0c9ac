// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/results_table_model.h"

#include <QColor>
#include <QString>
#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>

#include "engine/number_format.h"
#include "engine/quality_flags.h"
#include "engine/scan_steps.h"
#include "framework/file_name_text.h"

namespace kelmarin {
namespace {

// The headings of the columns before the quantities'.
const char* const LeadingHeadings[] = {"Position", "File",    "Sample", "Replicate",
                                       "Kept",     "Counted", "Analyte"};
// headerData indexes this array directly by section, so each column before FirstQuantity needs its
// heading here, in column order.
static_assert(std::size(LeadingHeadings) == ResultsTableModel::FirstQuantity);
const char* const StatisticHeadings[] = {"AVG ", "SD ", "SE "};

QString Utf8(std::string_view text) {
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An absent value becomes an invalid QVariant, which Text turns into an empty cell rather than a
// zero.
QVariant Number(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

// The columns of a sample's statistics, in the order AVG, SD, SE.
constexpr double SampleStatistics::*Statistic[] = {
    &SampleStatistics::Average, &SampleStatistics::Deviation, &SampleStatistics::Error};

QVariant StatisticOf(const std::optional<AnalyteStatistics>& statistics, std::size_t quantity,
                     int which) {
    const SampleStatistics* of = statistics ? statistics->Of(quantity) : nullptr;
    return of ? QVariant(of->*Statistic[which]) : QVariant();
}

// A flagged row's ground: pale, so that black text keeps its contrast; the "⚑" marks it too.
const QColor FlaggedGround(255, 236, 179);
const QString FlagMark = QStringLiteral("\u2691");

// The flags of a row: its file's and its measurement's, and on the row completing a sample the
// sample's own.
QualityFlags RowFlags(const FileRecord& record, std::size_t analyte) {
    QualityFlags flags;
    // The two sources are checked separately, so a file that is not a scan can still carry its
    // sample's flags.
    if (record.IsScan && analyte < record.Values.size()) flags.Add(record.FlagsOf(analyte));
    if (analyte < record.SampleFlags.size()) flags.Add(record.SampleFlags[analyte]);
    return flags;
}

// Returns null for a file that is not a scan and for an analyte the record has no value for, such
// as the single row a file gets in a run without analytes.
const AnalyteValue* ValueOf(const FileRecord& record, std::size_t analyte) {
    if (!record.IsScan || analyte >= record.Values.size()) return nullptr;
    return &record.Values[analyte];
}

}  // namespace

// Starting with the standard quantities gives columnCount and headerData a column layout before
// any run is set.
ResultsTableModel::ResultsTableModel() : quantities_(StandardQuantities()) {
    connect(selection_, &RunSelection::Changed, this, &ResultsTableModel::SelectionChanged);
}

void ResultsTableModel::SetSelection(RunSelection* selection) {
    // Dropping every connection from the old selection keeps its later changes from triggering
    // recounts here.
    disconnect(selection_, nullptr, this, nullptr);
    selection_ = selection;
    connect(selection_, &RunSelection::Changed, this, &ResultsTableModel::SelectionChanged);
    // The new selection may leave out other replicates, so the statistics are brought up to date
    // at once rather than at its next change.
    SelectionChanged();
}

void ResultsTableModel::SelectionChanged() {
    // The recount comes before dataChanged because views answer that signal by calling data, which
    // reads recounted_. The whole table is announced, since one tick can change statistics shown
    // on other rows; an empty table has no valid corner index to announce.
    Recount();
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit LeaveOutChanged();
}

bool ResultsTableModel::Unticked(const FileRecord& record) const {
    return LeftOut().Unticked.count(record.ListPosition) != 0;
}

void ResultsTableModel::SetRecords(std::shared_ptr<const std::vector<FileRecord>> records) {
    // Both rows and columns can change with a new run, so the swap is bracketed as a model reset
    // and views drop their old indexes. Recount has to run before the reset ends, because
    // recounted_ is keyed by addresses inside the previous records.
    beginResetModel();
    records_ = std::move(records);
    // The first record's quantities set the columns for the whole run.
    quantities_ = records_ && !records_->empty() && records_->front().Quantities
                      ? records_->front().Quantities
                      : StandardQuantities();
    rows_.clear();
    // Rows go file by file, then analyte by analyte: two files with two analytes give (0,0),
    // (0,1), (1,0), (1,1).
    for (std::size_t k = 0; records_ && k < records_->size(); ++k) {
        const FileRecord& record = (*records_)[k];
        const std::size_t analytes = record.Analytes ? record.Analytes->size() : 0;
        // A run without any analyte still lists every file once.
        for (std::size_t a = 0; a < std::max<std::size_t>(analytes, 1); ++a)
            rows_.push_back({k, a});
    }
    Recount();
    endResetModel();
}

// Only the engine counts: the window shows its recount while it leaves anything out, and the
// run's own statistics otherwise.
void ResultsTableModel::Recount() {
    // An empty recounted_ is the sign that the run's own statistics apply; StatisticValue and
    // LeftOutReplicates both test for it. It therefore stays empty when nothing is left out.
    recounted_.clear();
    const LeaveOut& leave_out = LeftOut();
    if (!records_ || records_->empty() || !leave_out.Any()) return;
    const auto& analytes = records_->front().Analytes;
    const std::size_t count = analytes ? analytes->size() : 0;
    recounted_.resize(count);
    for (std::size_t a = 0; a < count; ++a) {
        for (RecountedSample& sample : RecountSamples(*records_, a, leave_out))
            recounted_[a].emplace(sample.Completing, std::move(sample));
    }
}

// Counts files, not table rows, so a replicate left out of several analytes counts once. Only kept
// scans of samples that appear in the recount are considered, and an analyte without a height does
// not make its file count as left out.
ResultsTableModel::LeftOutCount ResultsTableModel::LeftOutReplicates() const {
    LeftOutCount count;
    if (recounted_.empty()) return count;
    std::set<int> completed;
    for (const auto& samples : recounted_) {
        for (const auto& entry : samples) completed.insert(entry.second.Sample);
    }
    // records_ cannot be null here, because Recount fills recounted_ only when there are records.
    for (const FileRecord& record : *records_) {
        if (!record.Kept || !record.IsScan || completed.count(record.Sample) == 0) continue;
        bool left_out = false;
        for (std::size_t a = 0; a < recounted_.size() && a < record.Values.size(); ++a)
            left_out = left_out || (record.Values[a].Height() && LeftOutBy(LeftOut(), record, a));
        if (!left_out) continue;
        // A replicate that is both unticked and flagged counts as unticked only, so the two counts
        // never overlap.
        ++(Unticked(record) ? count.unticked : count.flagged);
    }
    return count;
}

// A kept replicate that was measured can be left out by hand.
bool ResultsTableModel::Tickable(const Row& row) const {
    const FileRecord& record = (*records_)[row.record];
    return record.Kept && record.IsScan;
}

Qt::ItemFlags ResultsTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Counted &&
        Tickable(rows_[static_cast<std::size_t>(index.row())]))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// A tick stands for the file: unticking one of its rows leaves it out of every analyte's
// statistics, since the list position is what the engine leaves out.
bool ResultsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Any state other than Qt::Checked unticks the file, a partial check included. No dataChanged
    // is emitted here; SelectionChanged does that when the selection reports its change.
    if (!index.isValid() || index.column() != Counted || role != Qt::CheckStateRole) return false;
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (!Tickable(row)) return false;
    // The selection tells every view of the run, this one included.
    selection_->SetUnticked((*records_)[row.record].ListPosition,
                            value.value<Qt::CheckState>() != Qt::Checked);
    return true;
}

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent, which would be a cell, has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsTableModel::QuantityColumn(std::size_t quantity) const {
    return FirstQuantity + static_cast<int>(quantity);
}

int ResultsTableModel::StatusColumn() const {
    return QuantityColumn(quantities_->size());
}

int ResultsTableModel::FlagsColumn() const {
    return StatusColumn() + 1;
}

int ResultsTableModel::StatisticColumn(std::size_t quantity, Statistic statistic) const {
    // The statistics follow the flags column in groups of three per quantity. With two quantities,
    // columns 7 and 8 hold values, 9 the status and 10 the flags; the groups then start at 11 and
    // 14.
    return FlagsColumn() + 1 + 3 * static_cast<int>(quantity) + statistic;
}

// The inverse of QuantityColumn and StatisticColumn. With two quantities, column 15 gives place 15
// - 10 - 1 = 4, hence quantity 4 / 3 = 1 and statistic 4 % 3 = 1, its SD. The leading, status and
// flags columns set neither value nor statistic, so callers must test those before using quantity.
ResultsTableModel::QuantityCell ResultsTableModel::CellOf(int column) const {
    QuantityCell cell;
    if (column >= FirstQuantity && column < StatusColumn()) {
        cell.value = true;
        cell.quantity = static_cast<std::size_t>(column - FirstQuantity);
    } else if (column > FlagsColumn() && column < columnCount()) {
        const int place = column - FlagsColumn() - 1;
        cell.statistic = true;
        cell.quantity = static_cast<std::size_t>(place / 3);
        cell.which = place % 3;
    }
    return cell;
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const {
    // The column where one more quantity's statistics would begin is also the number of columns.
    return parent.isValid() ? 0 : StatisticColumn(quantities_->size(), Average);
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and sections out of range go to the base class, which keeps
    // the lookups below within their arrays.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < FirstQuantity) return QString::fromUtf8(LeadingHeadings[section]);
    if (section == StatusColumn()) return QStringLiteral("Status");
    if (section == FlagsColumn()) return QStringLiteral("Flags");
    // Leading, status and flags columns have returned by now, so the cell has a valid quantity.
    // One named "height" with unit "nA" would head its average column "AVG height (nA)".
    const QuantityCell cell = CellOf(section);
    const Quantity& quantity = (*quantities_)[cell.quantity];
    // A ratio has no unit, and no empty brackets.
    const std::string unit = quantity.Unit.empty() ? "" : " (" + quantity.Unit + ")";
    if (cell.value) return Utf8(Capitalised(quantity.Name) + unit);
    return Utf8(StatisticHeadings[cell.which] + quantity.Name + unit);
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return Text(row, index.column());
    // Sorting uses the typed value, since as text "10" would come before "9".
    if (role == SortRole) return Value(row, index.column());
    if (const QVariant decoration = Decoration(row, index.column(), role); decoration.isValid())
        return decoration;
    // Reached only when Decoration has nothing for the role. Names, status and flags keep the
    // default alignment; the other columns align right.
    if (role == Qt::TextAlignmentRole && index.column() != File && index.column() != AnalyteName &&
        index.column() != StatusColumn() && index.column() != FlagsColumn())
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// The tick, the flags' meanings and the ground of a flagged row.
QVariant ResultsTableModel::Decoration(const Row& row, int column, int role) const {
    const FileRecord& record = (*records_)[row.record];
    const QualityFlags flags = RowFlags(record, row.analyte);
    // The tick is settled before the flags are looked at, because unflagged rows need it too. A
    // row that cannot be ticked gets no check state, and so no box.
    if (role == Qt::CheckStateRole && column == Counted && Tickable(row))
        return Unticked(record) ? Qt::Unchecked : Qt::Checked;
    if (!flags.Any()) return {};
    const QString meanings = Utf8(FlagMeanings(flags));
    if (role == Qt::ToolTipRole) return meanings;
    if (role == Qt::BackgroundRole) return FlaggedGround;
    // Assistive tools get the meanings in words instead of the mark and codes that the cell
    // displays.
    if (role == Qt::AccessibleTextRole && column == FlagsColumn())
        return QStringLiteral("Flagged: ") + meanings;
    return {};
}

QVariant ResultsTableModel::StatisticValue(const Row& row, std::size_t quantity,
                                           int statistic) const {
    const FileRecord& record = (*records_)[row.record];
    if (recounted_.empty()) {
        if (row.analyte >= record.StatisticsByAnalyte.size()) return {};
        return StatisticOf(record.StatisticsByAnalyte[row.analyte], quantity, statistic);
    }
    if (row.analyte >= recounted_.size()) return {};
    // The lookup is by the address of the record completing the sample, so `record` must stay a
    // reference into records_; a copy would never be found. While a recount is in force, a row
    // without an entry stays blank rather than falling back on the run's own statistics.
    const auto found = recounted_[row.analyte].find(&record);
    if (found == recounted_[row.analyte].end()) return {};
    return StatisticOf(found->second.Statistics, quantity, statistic);
}

// The value a cell stands for: a number for a number, the text for a text.
QVariant ResultsTableModel::Value(const Row& row, int column) const {
    const FileRecord& record = (*records_)[row.record];
    const QuantityCell cell = CellOf(column);
    if (cell.value) {
        const AnalyteValue* value = ValueOf(record, row.analyte);
        return value ? Number(value->Of(cell.quantity)) : QVariant();
    }
    if (cell.statistic) return StatisticValue(row, cell.quantity, cell.which);
    switch (column) {
        case Position:
            return record.ListPosition;
        case Sample:
            return record.Sample;
        case Replicate:
            return record.ReplicatePosition;
        case Counted:
            return Tickable(row) ? QVariant(!Unticked(record)) : QVariant();
        default:
            // Text and Value call each other, and this ends only because each column is settled by
            // one of them: Text handles the file, kept, analyte, status and flags columns itself,
            // and Value the rest. A new column must be handled in one of the two.
            return Text(row, column);
    }
}

QVariant ResultsTableModel::Text(const Row& row, int column) const {
    const FileRecord& record = (*records_)[row.record];
    const AnalyteValue* value = ValueOf(record, row.analyte);
    switch (column) {
        case File:
            return FileNameText(QByteArray::fromStdString(record.Name));
        case Kept:
            return record.Kept ? QStringLiteral("yes") : QStringLiteral("no");
        case AnalyteName:
            // The single row of a file in a run without analytes has analyte 0 but no name to
            // show.
            if (!record.Analytes || row.analyte >= record.Analytes->size()) return QString();
            return Utf8((*record.Analytes)[row.analyte].Name);
        case Counted:
            // The tick alone shows the state; Value still supplies a boolean to sort by.
            return QString();
        default:
            break;
    }
    // A fallback that chose no point leaves an analyte without a height.
    if (column == QuantityColumn(HeightQuantity) && value && !value->Height())
        return QStringLiteral("no point");
    if (column == StatusColumn()) {
        // The file's own failure takes precedence over any peak status; a scan without a value for
        // this analyte shows an empty status.
        if (!record.IsScan) return Utf8(NotScanDataFile);
        return value ? Utf8(PeakStatus(value->Peak)).trimmed() : QString();
    }
    if (column == FlagsColumn()) {
        const QualityFlags flags = RowFlags(record, row.analyte);
        return flags.Any() ? FlagMark + u' ' + Utf8(FlagCodes(flags)) : QString();
    }
    const QVariant number = Value(row, column);
    // Only doubles go through ReportedText, while positions and sample numbers are plain integers.
    // An invalid variant matches neither type and leaves the cell empty.
    if (number.typeId() == QMetaType::Double) return Utf8(ReportedText(number.toDouble()));
    if (number.typeId() == QMetaType::Int) return QString::number(number.toInt());
    return QString();
}

}  // namespace kelmarin
