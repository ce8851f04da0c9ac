// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::PeakScan;
using test_support::RunFixture;

// Keeps every record, and the result line that came just before each one.
class RecordingSink final : public ResultSink {
public:
    void AppendLine(const std::string& line) override { last_line_ = line; }
    void FileDone(const FileRecord& record) override {
        records.push_back(record);
        lines_before.push_back(last_line_);
    }
    std::vector<FileRecord> records;
    std::vector<std::string> lines_before;

private:
    std::string last_line_;
};

struct Expected {
    std::string name;
    int sample;
    int position;
    bool is_scan;
    bool kept;
    std::string result_line;
    // AVG, SD and SE as the plot report writes them, on the file that completes a sample.
    std::optional<std::vector<std::string>> statistics;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    return fields;
}

// Seven files in samples of three, the first of each left out: the second file is not a scan,
// so the first sample keeps one scan only and gets no statistics; the seventh file starts a
// sample that never completes.
TEST(FileRecord, EveryListedFileIsRecordedInItsSample) {
    RunFixture run;
    RecordingSink sink;
    run.Add("a1", PeakScan("A1", 9.0));
    run.Add("a2", "not a scan");
    run.Add("a3", PeakScan("A3", 12.0));
    run.Add("b1", PeakScan("B1", 20.0));
    run.Add("b2", PeakScan("B2", 21.0));
    run.Add("b3", PeakScan("B3", 25.0));
    run.Add("c1", PeakScan("C1", 30.0));
    ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());

    const std::vector<std::string> plot_lines = {"10:15:30 AM\tSt01\t23.000\t2.829\t2.000"};
    ASSERT_EQ(run.Plot(), plot_lines[0] + "\r\n");
    const std::vector<Expected> expected = {
        {"a1", 1, 1, true, false, "A1   9", std::nullopt},
        {"a2", 1, 2, false, false, "Not scan data file", std::nullopt},
        {"a3", 1, 3, true, true, "A3   12", std::nullopt},
        {"b1", 2, 1, true, false, "B1   20", std::nullopt},
        {"b2", 2, 2, true, true, "B2   21", std::nullopt},
        {"b3", 2, 3, true, true, "B3   25", std::vector<std::string>{"23.000", "2.829", "2.000"}},
        {"c1", 3, 1, true, false, "C1   30", std::nullopt},
    };
    ASSERT_EQ(sink.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const FileRecord& record = sink.records[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(record.ListPosition, static_cast<int>(i) + 1);
        EXPECT_EQ(record.Name, e.name);
        EXPECT_EQ(record.Sample, e.sample);
        EXPECT_EQ(record.ReplicatePosition, e.position);
        EXPECT_EQ(record.IsScan, e.is_scan);
        EXPECT_EQ(record.Kept, e.kept);
        EXPECT_EQ(sink.lines_before[i], e.result_line);
        ASSERT_EQ(record.Statistics.has_value(), e.statistics.has_value());
        if (!e.is_scan) continue;
        EXPECT_EQ(record.Header.FileLabel, e.result_line.substr(0, 2));
        EXPECT_EQ(record.Header.Aux1, "St01");
        EXPECT_EQ(record.PointCount, 21);
        EXPECT_EQ(record.Status, "OK ");
        EXPECT_EQ(record.Peak.MinPotential, 0.2f);
        EXPECT_EQ(record.Peak.MaxPotential, 0.55f);
        if (!e.statistics) continue;
        const SampleStatistics& statistics = *record.Statistics;
        const std::vector<std::string> plot = Fields(plot_lines[0]);
        EXPECT_EQ(*e.statistics, (std::vector<std::string>{plot[2], plot[3], plot[4]}));
        EXPECT_EQ(statistics.AverageText, plot[2]);
        EXPECT_EQ(statistics.DeviationText, plot[3]);
        EXPECT_EQ(statistics.ErrorText, plot[4]);
        EXPECT_EQ(statistics.Kept, (std::vector<double>{21.0, 25.0}));
        EXPECT_EQ(statistics.Average, 23.0);
        EXPECT_DOUBLE_EQ(statistics.Deviation, 2.0 * std::sqrt(2.0));
        EXPECT_DOUBLE_EQ(statistics.Error, 2.0);
    }
    // The kept values of a sample are the O2 values of its files marked kept, in their order.
    std::vector<double> kept_in_b;
    for (const FileRecord& record : sink.records) {
        if (record.Sample == 2 && record.Kept) kept_in_b.push_back(record.Peak.PeakHeight);
    }
    EXPECT_EQ(kept_in_b, sink.records[5].Statistics->Kept);
}

// A completing file that is not a scan gives its sample no statistics; a run that stops part-way
// has recorded the files it finished.
TEST(FileRecord, RecordsStopWhereTheRunStops) {
    RunFixture run;
    RecordingSink sink;
    run.settings.OmitText = "0";
    run.settings.ReplicatesText = "2";
    run.Add("a1", PeakScan("A1", 9.0));
    run.Add("a2", "not a scan");
    run.Add("b1", PeakScan("B1", 9.0));
    run.environment.stop_requested = [&sink] { return sink.records.size() == 2; };
    const RunOutcome outcome = RunBatch(run.settings, sink, *run.state, run.environment);
    EXPECT_FALSE(outcome.completed);
    ASSERT_EQ(sink.records.size(), 2u);
    EXPECT_EQ(sink.records[1].ReplicatePosition, 2);
    EXPECT_FALSE(sink.records[1].Statistics.has_value());
    EXPECT_EQ(run.Plot(), "");
}

}  // namespace
}  // namespace kelmarin
