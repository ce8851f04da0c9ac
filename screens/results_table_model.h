// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rows of the Results window: a run's records, a row per file and analyte, with the ticks
// and recounted statistics of the replicates left out.

#include <QAbstractTableModel>
#include <QVariant>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "engine/file_record.h"
#include "engine/quantities.h"
#include "engine/sample_recount.h"
#include "plots/run_selection.h"

namespace kelmarin {

// The records of a run as a table: a row per listed file and analyte, in the run's order,
// oxygen first, as the peaks table lists them. Cells show the numbers as the reports round them;
// SortRole gives each cell's value itself (a number for a number), so that a column sorts by
// value, and cells without one sort last.
//
// A flagged row carries a "⚑" before its flags' codes, their meanings as its tooltip and a pale
// amber ground. The tick of a kept replicate says whether the statistics count it; unticking
// leaves that file out of its sample's statistics of every analyte, as does leaving out the
// flagged ones for the analytes a file is flagged in. The statistics columns then show the
// engine's recount instead of the run's. What is left out is the run's selection, which the
// other views of the run share.
class ResultsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int SortRole = Qt::UserRole;

    // The columns before the quantities', then a column per quantity of the run's list, the
    // status and the flags, and AVG, SD and SE per quantity. The names after FirstQuantity are
    // where the columns stand with the standard quantities, height and concentration.
    enum Column {
        Position,
        File,
        Sample,
        Replicate,
        Kept,
        Counted,
        AnalyteName,
        FirstQuantity,
        Height = FirstQuantity,
        Concentration,
        Status,
        Flags,
        AverageHeight,
        DeviationHeight,
        ErrorHeight,
        AverageConcentration,
        DeviationConcentration,
        ErrorConcentration,
        ColumnCount
    };
    enum Statistic { Average, Deviation, Error };

    ResultsTableModel();

    void SetRecords(std::shared_ptr<const std::vector<FileRecord>> records);
    // The replicates the statistics leave out, shared with the other views of the run; the
    // model's own until it is given one, which outlives it.
    void SetSelection(RunSelection* selection);
    RunSelection& Selection() const { return *selection_; }
    const LeaveOut& LeftOut() const { return selection_->LeftOut(); }

    // The kept replicates of completed samples that the statistics leave out, of any analyte:
    // those unticked by hand, and the others left out for a flag.
    struct LeftOutCount {
        int flagged = 0;
        int unticked = 0;
    };
    LeftOutCount LeftOutReplicates() const;

    // Where the columns of the run's quantities stand.
    int QuantityColumn(std::size_t quantity) const;
    int StatusColumn() const;
    int FlagsColumn() const;
    int StatisticColumn(std::size_t quantity, Statistic statistic) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The replicates the statistics leave out changed.
    void LeaveOutChanged();

private:
    // A row of the table: a record and one of its analytes (none when the run had none).
    struct Row {
        std::size_t record;
        std::size_t analyte;
    };

    QVariant Text(const Row& row, int column) const;
    QVariant Value(const Row& row, int column) const;
    QVariant Decoration(const Row& row, int column, int role) const;
    QVariant StatisticValue(const Row& row, std::size_t quantity, int statistic) const;
    // What column `column` shows: a quantity's value or one of its statistics, or neither.
    struct QuantityCell {
        bool value = false;
        bool statistic = false;
        std::size_t quantity = 0;
        int which = 0;
    };
    QuantityCell CellOf(int column) const;
    bool Tickable(const Row& row) const;
    bool Unticked(const FileRecord& record) const;
    void Recount();
    void SelectionChanged();

    std::shared_ptr<const std::vector<FileRecord>> records_;
    // The run's quantities; the standard ones before any run.
    std::shared_ptr<const QuantityList> quantities_;
    std::vector<Row> rows_;
    RunSelection own_selection_;
    RunSelection* selection_ = &own_selection_;
    // Per analyte, the engine's recount of each completed sample by its completing record; empty
    // while nothing is left out.
    std::vector<std::map<const FileRecord*, RecountedSample>> recounted_;
};

}  // namespace kelmarin
