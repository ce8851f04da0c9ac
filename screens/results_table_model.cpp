// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/results_table_model.h"

#include <QString>
#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "engine/number_format.h"
#include "engine/scan_analysis.h"
#include "framework/file_name_text.h"

namespace kelmarin {
namespace {

const char* const Headings[] = {"Position",
                                "File",
                                "Sample",
                                "Replicate",
                                "Kept",
                                "Analyte",
                                "Height (nA)",
                                "Concentration (µM)",
                                "Status",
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

const AnalyteValue* ValueOf(const FileRecord& record, std::size_t analyte) {
    if (!record.IsScan || analyte >= record.Values.size()) return nullptr;
    return &record.Values[analyte];
}

}  // namespace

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
    endResetModel();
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
    if (role == Qt::TextAlignmentRole && index.column() != File && index.column() != AnalyteName &&
        index.column() != Status)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// The value a cell stands for: a number for a number, the text for a text.
QVariant ResultsTableModel::Value(const Row& row, int column) const {
    const FileRecord& record = (*records_)[row.record];
    const AnalyteValue* value = ValueOf(record, row.analyte);
    const Statistics statistics = StatisticsOf(record, row.analyte);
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
        case AverageHeight:
        case DeviationHeight:
        case ErrorHeight:
            return StatisticOf(statistics.height, column - AverageHeight);
        case AverageConcentration:
        case DeviationConcentration:
        case ErrorConcentration:
            return StatisticOf(statistics.concentration, column - AverageConcentration);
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
        default:
            break;
    }
    const QVariant number = Value(row, column);
    if (number.typeId() == QMetaType::Double) return Utf8(ReportedText(number.toDouble()));
    if (number.typeId() == QMetaType::Int) return QString::number(number.toInt());
    return QString();
}

}  // namespace kelmarin
