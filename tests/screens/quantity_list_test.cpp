// SPDX-License-Identifier: GPL-3.0-or-later
// A quantity added to the list a run measures reaches every output that goes through the list:
// the peaks table's header and cells, the sample statistics, the Results window's columns, the
// profile data and the flags, with no other change anywhere.

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "engine/peaks_table.h"
#include "plots/profile_data.h"
#include "screens/results_table_model.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::RecordCollector;
using test_support::RunFixture;
using test_support::ThreeScanSample;

// Twice the height, and not a finite number where the height is 12 nA, so that its check
// reaches the flags.
std::shared_ptr<const QuantityList> WithDoubledHeight() {
    QuantityList list = *StandardQuantities();
    Quantity doubled;
    doubled.Key = "doubled_height";
    doubled.ColumnUnit = "nA";
    doubled.Name = "doubled height";
    doubled.Unit = "nA";
    doubled.Yields = [](const Analyte&) { return true; };
    doubled.Compute = [](const QuantityInputs& inputs) -> std::optional<double> {
        const std::optional<double>& height = inputs.Earlier[HeightQuantity];
        if (!height) return std::nullopt;
        if (*height == 12.0) return std::numeric_limits<double>::infinity();
        return 2.0 * *height;
    };
    list.push_back(std::move(doubled));
    return std::make_shared<const QuantityList>(std::move(list));
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
    return fields;
}

class AddedQuantity : public ::testing::Test {
protected:
    AddedQuantity() {
        ThreeScanSample sample;
        sample.WriteInto(run.dir);
        run.settings.Directory = run.dir.str();
        run.settings.FileNames = sample.names;
        run.settings.SmoothingText = "0";
        // Calibrated, so that the run writes its peaks table.
        run.settings.OxygenCalibration = {"2", "1"};
        const RunOutcome outcome =
            RunBatch(ConvertRunSettings(run.settings, ".", WithDoubledHeight()), records,
                     *run.state, run.environment);
        EXPECT_TRUE(outcome.Succeeded()) << outcome.failure;
    }

    RunFixture run;
    RecordCollector records;
};

TEST_F(AddedQuantity, ReachesThePeaksTable) {
    const std::string table = run.dir.Read(PeaksTableName);
    EXPECT_EQ(table, PeaksTable(records.records, {}));
    std::stringstream lines(table);
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> header = Fields(line.substr(0, line.size() - 1));
    const auto column = [&](const std::string& name) {
        return std::find(header.begin(), header.end(), name) - header.begin();
    };
    // Each quantity's value after the concentration's, its statistics after the concentration's.
    EXPECT_EQ(column("doubled_height_nA"), column("concentration_uM") + 1);
    EXPECT_EQ(column("status"), column("doubled_height_nA") + 1);
    EXPECT_EQ(column("avg_doubled_height_nA"), column("se_concentration_uM") + 1);
    EXPECT_EQ(column("se_doubled_height_nA"), column("left_out") - 1);

    struct Row {
        std::string value;
        std::string flags;
    };
    const std::vector<Row> expected = {{"18", ""}, {"20", ""}, {"inf", "not-finite"}};
    for (const Row& want : expected) {
        std::getline(lines, line);
        const std::vector<std::string> row = Fields(line.substr(0, line.size() - 1));
        SCOPED_TRACE(line);
        EXPECT_EQ(row.at(column("doubled_height_nA")), want.value);
        EXPECT_EQ(row.at(column("flags")), want.flags);
    }
}

// The sample keeps a2 and a3: AVG of 20 and inf.
TEST_F(AddedQuantity, ReachesTheStatisticsAndTheResultsWindow) {
    const FileRecord& completing = records.records.back();
    ASSERT_TRUE(completing.StatisticsByAnalyte.at(0));
    const SampleStatistics* doubled = completing.StatisticsByAnalyte[0]->Of(2);
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(doubled->Kept, (std::vector<double>{20.0, std::numeric_limits<double>::infinity()}));

    ResultsTableModel model;
    model.SetRecords(std::make_shared<const std::vector<FileRecord>>(records.records));
    const int value = model.QuantityColumn(2);
    const int average = model.StatisticColumn(2, ResultsTableModel::Average);
    EXPECT_EQ(model.headerData(value, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString("Doubled height (nA)"));
    EXPECT_EQ(model.headerData(average, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString("AVG doubled height (nA)"));
    EXPECT_EQ(model.headerData(model.StatusColumn(), Qt::Horizontal, Qt::DisplayRole).toString(),
              QString("Status"));
    EXPECT_EQ(model.columnCount(), ResultsTableModel::ColumnCount + 4);
    EXPECT_EQ(model.data(model.index(1, value), ResultsTableModel::SortRole).toDouble(), 20.0);
    EXPECT_TRUE(
        std::isinf(model.data(model.index(2, average), ResultsTableModel::SortRole).toDouble()));
}

TEST_F(AddedQuantity, ReachesTheProfileData) {
    // The first sample's AVG of heights is 11 (10 and 12): of the doubled heights 20 and a
    // value that is not finite.
    const Profile heights = ProfileOf(records.records, OxygenName, HeightQuantity);
    ASSERT_EQ(heights.Samples.size(), 1u);
    EXPECT_EQ(heights.Samples[0].Average, 11.0);
    const Profile doubled = ProfileOf(records.records, OxygenName, 2);
    ASSERT_EQ(doubled.Samples.size(), 1u);
    EXPECT_EQ(doubled.Unit, "nA");
    EXPECT_EQ(doubled.Samples[0].Kept, (std::vector<double>{20.0}));
    EXPECT_EQ(doubled.Samples[0].Flagged.size(), 1u);
    // The chooser's default stays the concentration of a calibrated analyte: (11 - 1) / 2.
    const Profile chosen = ProfileOf(records.records, OxygenName);
    EXPECT_EQ(chosen.Quantity, ConcentrationQuantity);
    EXPECT_EQ(chosen.Samples[0].Average, 5.0);
}

}  // namespace
}  // namespace kelmarin
