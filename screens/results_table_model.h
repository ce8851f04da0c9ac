// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QVariant>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/batch_run.h"

namespace kelmarin {

// The records of a run as a table: a row per listed file and analyte, in the run's order,
// oxygen first, as the peaks table lists them. Cells show the numbers as the reports round them;
// SortRole gives each cell's value itself (a number for a number), so that a column sorts by
// value, and cells without one sort last.
class ResultsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int SortRole = Qt::UserRole;

    enum Column {
        Position,
        File,
        Sample,
        Replicate,
        Kept,
        AnalyteName,
        Height,
        Concentration,
        Status,
        AverageHeight,
        DeviationHeight,
        ErrorHeight,
        AverageConcentration,
        DeviationConcentration,
        ErrorConcentration,
        ColumnCount
    };

    void SetRecords(std::shared_ptr<const std::vector<FileRecord>> records);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // A row of the table: a record and one of its analytes (none when the run had none).
    struct Row {
        std::size_t record;
        std::size_t analyte;
    };

    QVariant Text(const Row& row, int column) const;
    QVariant Value(const Row& row, int column) const;

    std::shared_ptr<const std::vector<FileRecord>> records_;
    std::vector<Row> rows_;
};

}  // namespace kelmarin
