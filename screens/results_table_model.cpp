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
#include "engine/scan_analysis.h"
#include "framework/file_name_text.h"

namespace kelmarin {
namespace {

const char* const Headings[] = {"Position",
                                "File",
                                "Sample",
                                "Replicate",
                                "Kept",
                                "Counted",
                                "Analyte",
                                "Height (nA)",
                                "Concentration (µM)",
                                "Status",
                                "Flags",
                                "AVG height (nA)",
                                "SD height (nA)",
                                "SE height (nA)",
                                "AVG concentration (µM)",
                                "SD concentration (µM)",
                                "SE concentration (µM)"};
static_assert(std::size(Headings) == ResultsTableModel::ColumnCount);

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant Number(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

// A row's sample statistics of its analyte: none on a row that completes no sample, and none of
// the concentrations for an analyte without a calibration.
struct Statistics {
    const SampleStatistics* height = nullptr;
    const SampleStatistics* concentration = nullptr;
};

Statistics StatisticsOf(const FileRecord& record, std::size_t analyte) {
    if (analyte >= record.StatisticsByAnalyte.size() || !record.StatisticsByAnalyte[analyte])
        return {};
    const AnalyteStatistics& statistics = *record.StatisticsByAnalyte[analyte];
    return {&statistics.Height, statistics.Concentration ? &*statistics.Concentration : nullptr};
}

// The columns of a sample's statistics, in the order AVG, SD, SE.
constexpr double SampleStatistics::*Statistic[] = {
    &SampleStatistics::Average, &SampleStatistics::Deviation, &SampleStatistics::Error};

QVariant StatisticOf(const SampleStatistics* statistics, int which) {
    return statistics ? QVariant(statistics->*Statistic[which]) : QVariant();
}

// A flagged row's ground: pale, so that black text keeps its contrast; the "⚑" marks it too.
const QColor FlaggedGround(255, 236, 179);
const QString FlagMark = QStringLiteral("\u2691");

QVariant StatisticOf(const std::optional<SampleStatistics>& statistics, int which) {
    return statistics ? QVariant((*statistics).*Statistic[which]) : QVariant();
}

// The flags of a row: its file's and its measurement's, and on the row completing a sample the
// sample's own.
QualityFlags RowFlags(const FileRecord& record, std::size_t analyte) {
    QualityFlags flags;
    if (record.IsScan && analyte < record.Values.size()) flags.Add(record.FlagsOf(analyte));
    if (analyte < record.SampleFlags.size()) flags.Add(record.SampleFlags[analyte]);
    return flags;
}

const AnalyteValue* ValueOf(const FileRecord& record, std::size_t analyte) {
    if (!record.IsScan || analyte >= record.Values.size()) return nullptr;
    return &record.Values[analyte];
}

}  // namespace

ResultsTableModel::ResultsTableModel() {
    connect(selection_, &RunSelection::Changed, this, &ResultsTableModel::SelectionChanged);
}

void ResultsTableModel::SetSelection(RunSelection* selection) {
    disconnect(selection_, nullptr, this, nullptr);
    selection_ = selection;
    connect(selection_, &RunSelection::Changed, this, &ResultsTableModel::SelectionChanged);
    SelectionChanged();
}

void ResultsTableModel::SelectionChanged() {
    Recount();
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit LeaveOutChanged();
}

bool ResultsTableModel::Unticked(const FileRecord& record) const {
    return LeftOut().Unticked.count(record.ListPosition) != 0;
}

void ResultsTableModel::SetRecords(std::shared_ptr<const std::vector<FileRecord>> records) {
    beginResetModel();
    records_ = std::move(records);
    rows_.clear();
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

ResultsTableModel::LeftOutCount ResultsTableModel::LeftOutReplicates() const {
    LeftOutCount count;
    if (recounted_.empty()) return count;
    std::set<int> completed;
    for (const auto& samples : recounted_) {
        for (const auto& entry : samples) completed.insert(entry.second.Sample);
    }
    for (const FileRecord& record : *records_) {
        if (!record.Kept || !record.IsScan || completed.count(record.Sample) == 0) continue;
        bool left_out = false;
        for (std::size_t a = 0; a < recounted_.size() && a < record.Values.size(); ++a)
            left_out = left_out || (record.Values[a].Height && LeftOutBy(LeftOut(), record, a));
        if (!left_out) continue;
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
    if (!index.isValid() || index.column() != Counted || role != Qt::CheckStateRole) return false;
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (!Tickable(row)) return false;
    // The selection tells every view of the run, this one included.
    selection_->SetUnticked((*records_)[row.record].ListPosition,
                            value.value<Qt::CheckState>() != Qt::Checked);
    return true;
}

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(Headings[section]);
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return Text(row, index.column());
    if (role == SortRole) return Value(row, index.column());
    if (const QVariant decoration = Decoration(row, index.column(), role); decoration.isValid())
        return decoration;
    if (role == Qt::TextAlignmentRole && index.column() != File && index.column() != AnalyteName &&
        index.column() != Status && index.column() != Flags)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// The tick, the flags' meanings and the ground of a flagged row.
QVariant ResultsTableModel::Decoration(const Row& row, int column, int role) const {
    const FileRecord& record = (*records_)[row.record];
    const QualityFlags flags = RowFlags(record, row.analyte);
    if (role == Qt::CheckStateRole && column == Counted && Tickable(row))
        return Unticked(record) ? Qt::Unchecked : Qt::Checked;
    if (!flags.Any()) return {};
    const QString meanings = Utf8(FlagMeanings(flags));
    if (role == Qt::ToolTipRole) return meanings;
    if (role == Qt::BackgroundRole) return FlaggedGround;
    if (role == Qt::AccessibleTextRole && column == Flags)
        return QStringLiteral("Flagged: ") + meanings;
    return {};
}

QVariant ResultsTableModel::StatisticValue(const Row& row, int column) const {
    const FileRecord& record = (*records_)[row.record];
    if (recounted_.empty()) {
        const Statistics statistics = StatisticsOf(record, row.analyte);
        if (column < AverageConcentration)
            return StatisticOf(statistics.height, column - AverageHeight);
        return StatisticOf(statistics.concentration, column - AverageConcentration);
    }
    if (row.analyte >= recounted_.size()) return {};
    const auto found = recounted_[row.analyte].find(&record);
    if (found == recounted_[row.analyte].end()) return {};
    if (column < AverageConcentration)
        return StatisticOf(found->second.Heights, column - AverageHeight);
    return StatisticOf(found->second.Concentrations, column - AverageConcentration);
}

// The value a cell stands for: a number for a number, the text for a text.
QVariant ResultsTableModel::Value(const Row& row, int column) const {
    const FileRecord& record = (*records_)[row.record];
    const AnalyteValue* value = ValueOf(record, row.analyte);
    switch (column) {
        case Position:
            return record.ListPosition;
        case Sample:
            return record.Sample;
        case Replicate:
            return record.ReplicatePosition;
        case Height:
            return value ? Number(value->Height) : QVariant();
        case Concentration:
            return value ? Number(value->Concentration) : QVariant();
        case Counted:
            return Tickable(row) ? QVariant(!Unticked(record)) : QVariant();
        case AverageHeight:
        case DeviationHeight:
        case ErrorHeight:
        case AverageConcentration:
        case DeviationConcentration:
        case ErrorConcentration:
            return StatisticValue(row, column);
        default:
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
            if (!record.Analytes || row.analyte >= record.Analytes->size()) return QString();
            return Utf8((*record.Analytes)[row.analyte].Name);
        case Height:
            // A fallback that chose no point leaves an analyte without a height.
            if (value && !value->Height) return QStringLiteral("no point");
            break;
        case Status:
            if (!record.IsScan) return Utf8(NotScanDataFile);
            return value ? Utf8(PeakStatus(value->Peak)).trimmed() : QString();
        case Counted:
            return QString();
        case Flags: {
            const QualityFlags flags = RowFlags(record, row.analyte);
            return flags.Any() ? FlagMark + u' ' + Utf8(FlagCodes(flags)) : QString();
        }
        default:
            break;
    }
    const QVariant number = Value(row, column);
    if (number.typeId() == QMetaType::Double) return Utf8(ReportedText(number.toDouble()));
    if (number.typeId() == QMetaType::Int) return QString::number(number.toInt());
    return QString();
}

}  // namespace kelmarin
