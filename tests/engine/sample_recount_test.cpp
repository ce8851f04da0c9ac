// SPDX-License-Identifier: GPL-3.0-or-later
// A view's statistics that leave replicates out: leaving none out gives the run's own, to the
// last bit; leaving the flagged or unticked ones out agrees with a computation written here.
#include "engine/sample_recount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "tests/support/analyte_run.h"
#include "tests/support/analyte_scans.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/run_fixture.h"
#include "tests/support/textbook_statistics.h"

namespace kelmarin {
namespace {

std::optional<SampleStatistics> Of(const std::optional<AnalyteStatistics>& statistics,
                                   std::size_t quantity) {
    if (!statistics || !statistics->Of(quantity)) return std::nullopt;
    return *statistics->Of(quantity);
}
std::optional<SampleStatistics> Heights(const std::optional<AnalyteStatistics>& statistics) {
    return Of(statistics, HeightQuantity);
}
std::optional<SampleStatistics> Concentrations(const std::optional<AnalyteStatistics>& statistics) {
    return Of(statistics, ConcentrationQuantity);
}

using test_support::PeakScan;
using test_support::RecordCollector;
using test_support::RunFixture;
using test_support::Sweep;
using test_support::Textbook;
using test_support::TextbookStatistics;
using test_support::TwoPeakScan;

// A listed file and whether each analyte's measurement in it is flagged.
struct Listed {
    std::string name;
    std::string bytes;
    bool o2_flagged = false;
    bool second_flagged = false;
};

// Samples of four, the first left out, with oxygen and a calibrated second analyte:
//   a: clean;
//   b: a flat scan, flagged for both analytes, with a height of oxygen only;
//   c: a negative oxygen height, the second analyte clean, and a file that is not a scan;
//   d: two files, never completed.
std::vector<Listed> Files() {
    const std::string notes = "Notes, not a scan.\n";
    return {
        {"a1.txt", PeakScan("A1", 9.0).Text(), false, true},
        {"a2.txt", TwoPeakScan("A2", 10.0, 6.0).Text()},
        {"a3.txt", TwoPeakScan("A3", 12.0, 9.0).Text()},
        {"a4.txt", TwoPeakScan("A4", 11.0, 5.0).Text()},
        {"b1.txt", TwoPeakScan("B1", 5.0, 3.0).Text()},
        {"b2.txt", Sweep("B2", [](int) { return 2.5; }).Text(), true, true},
        {"b3.txt", TwoPeakScan("B3", 8.0, 4.0).Text()},
        {"b4.txt", TwoPeakScan("B4", 7.0, 2.0).Text()},
        {"c1.txt", TwoPeakScan("C1", 3.0, 1.0).Text()},
        {"c2.txt", TwoPeakScan("C2", -5.0, 2.0).Text(), true, false},
        {"c3.txt", notes},
        {"c4.txt", TwoPeakScan("C4", 6.0, 7.5).Text()},
        {"d1.txt", TwoPeakScan("D1", 2.0, 2.0).Text()},
        {"d2.txt", TwoPeakScan("D2", 4.0, 5.0).Text()},
    };
}

constexpr int Replicates = 4;

class SampleRecountTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunFixture run;
        run.settings.ReplicatesText = std::to_string(Replicates);
        run.settings.OtherPeaks = {test_support::SecondRow("0.5", "1")};
        for (const Listed& file : Files()) run.Add(file.name, file.bytes);
        ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
        ASSERT_EQ(sink.records.size(), Files().size());
        // The flags this test counts on, so that what it leaves out is its own choice.
        for (std::size_t i = 0; i < Files().size(); ++i) {
            const FileRecord& record = sink.records[i];
            if (!record.IsScan) continue;
            ASSERT_EQ(record.FlagsOf(0).Any(), Files()[i].o2_flagged) << record.Name;
            ASSERT_EQ(record.FlagsOf(1).Any(), Files()[i].second_flagged) << record.Name;
        }
    }

    const std::vector<FileRecord>& Records() const { return sink.records; }

    RecordCollector sink;
};

void ExpectSame(const std::optional<SampleStatistics>& recounted,
                const std::optional<SampleStatistics>& run) {
    ASSERT_EQ(recounted.has_value(), run.has_value());
    if (!run) return;
    EXPECT_EQ(recounted->Average, run->Average);
    EXPECT_EQ(recounted->Deviation, run->Deviation);
    EXPECT_EQ(recounted->Error, run->Error);
    EXPECT_EQ(recounted->AverageText, run->AverageText);
    EXPECT_EQ(recounted->DeviationText, run->DeviationText);
    EXPECT_EQ(recounted->ErrorText, run->ErrorText);
    EXPECT_EQ(recounted->Kept, run->Kept);
}

std::vector<const FileRecord*> Completing(const std::vector<FileRecord>& records) {
    std::vector<const FileRecord*> completing;
    for (const FileRecord& record : records) {
        if (record.ReplicatePosition == Replicates) completing.push_back(&record);
    }
    return completing;
}

TEST_F(SampleRecountTest, LeavingNothingOutGivesTheRunsStatistics) {
    const std::vector<const FileRecord*> completing = Completing(Records());
    ASSERT_EQ(completing.size(), 3u);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::vector<RecountedSample> samples = RecountSamples(Records(), k, LeaveOut{});
        ASSERT_EQ(samples.size(), completing.size());
        for (std::size_t s = 0; s < samples.size(); ++s) {
            const RecountedSample& sample = samples[s];
            const FileRecord& record = *completing[s];
            SCOPED_TRACE("analyte " + std::to_string(k) + ", " + record.Name);
            EXPECT_EQ(sample.Completing, &record);
            EXPECT_EQ(sample.Sample, record.Sample);
            EXPECT_EQ(sample.LeftOut, 0);
            EXPECT_EQ(sample.SampleFlags, record.SampleFlags[k]);
            const std::optional<AnalyteStatistics>& run = record.StatisticsByAnalyte.at(k);
            ExpectSame(Heights(sample.Statistics), Heights(run));
            ExpectSame(Concentrations(sample.Statistics), Concentrations(run));
            // Oxygen's are the plot report's.
            if (k == 0) ExpectSame(Heights(sample.Statistics), record.Statistics);
        }
    }
}

void ExpectTextbook(const std::optional<SampleStatistics>& recounted,
                    const std::vector<double>& values) {
    const std::optional<TextbookStatistics> expected = Textbook(values);
    ASSERT_EQ(recounted.has_value(), expected.has_value());
    if (!expected) return;
    EXPECT_DOUBLE_EQ(recounted->Average, expected->average);
    EXPECT_DOUBLE_EQ(recounted->Deviation, expected->deviation);
    EXPECT_DOUBLE_EQ(recounted->Error, expected->error);
    EXPECT_EQ(recounted->Kept, values);
}

struct LeaveOutCase {
    std::string name;
    LeaveOut leave_out;
};

// What is left out is chosen here from the files' list and flags, not from the recount's rule.
TEST_F(SampleRecountTest, LeavingOutAgreesWithATextbookComputation) {
    const std::vector<LeaveOutCase> cases = {
        {"the flagged", {true, {}}},
        // a1 is omitted anyway; a3 and b4 are kept replicates, c3 is not a scan.
        {"unticked by hand", {false, {1, 3, 8, 11}}},
        {"flagged and unticked", {true, {3, 7}}},
        {"every kept replicate of a sample", {false, {2, 3, 4}}},
    };
    const std::vector<Listed> files = Files();
    for (const LeaveOutCase& c : cases) {
        for (std::size_t k = 0; k < 2; ++k) {
            const std::vector<RecountedSample> samples = RecountSamples(Records(), k, c.leave_out);
            ASSERT_EQ(samples.size(), 3u);
            for (const RecountedSample& sample : samples) {
                SCOPED_TRACE(c.name + ", analyte " + std::to_string(k) + ", sample " +
                             std::to_string(sample.Sample));
                std::vector<double> heights;
                std::vector<double> concentrations;
                int left_out = 0;
                int unticked = 0;
                bool flagged = false;
                for (std::size_t i = 0; i < files.size(); ++i) {
                    const FileRecord& record = Records()[i];
                    const bool kept = static_cast<int>(i) / Replicates + 1 == sample.Sample &&
                                      static_cast<int>(i) % Replicates != 0;
                    if (!kept || !record.IsScan || !record.Values[k].Height()) continue;
                    const bool is_flagged = k == 0 ? files[i].o2_flagged : files[i].second_flagged;
                    const bool by_hand = c.leave_out.Unticked.count(static_cast<int>(i) + 1) != 0;
                    if ((c.leave_out.Flagged && is_flagged) || by_hand) {
                        ++left_out;
                        if (by_hand) ++unticked;
                        continue;
                    }
                    flagged = flagged || is_flagged;
                    heights.push_back(*record.Values[k].Height());
                    // The second analyte's calibration: slope 0.5 nA per uM, 1 nA at zero.
                    if (k == 1) concentrations.push_back((heights.back() - 1.0) / 0.5);
                }
                ExpectTextbook(Heights(sample.Statistics), heights);
                if (k == 1)
                    ExpectTextbook(Concentrations(sample.Statistics), concentrations);
                else
                    EXPECT_FALSE(Concentrations(sample.Statistics));
                EXPECT_EQ(sample.Counted, static_cast<int>(heights.size()));
                EXPECT_EQ(sample.LeftOut, left_out);
                EXPECT_EQ(sample.Unticked, unticked);
                EXPECT_EQ(sample.IncludesFlagged, flagged);
            }
        }
    }
}

// The record a view shows for a sample: its statistics per analyte recounted, with how many
// were left out, and the plot report's O2 statistics as the run wrote them.
TEST_F(SampleRecountTest, RecountedRecordOfASample) {
    const std::vector<FileRecord> sample(Records().begin() + 4, Records().begin() + 8);
    const FileRecord recounted = RecountedRecord(sample, LeaveOut{true, {}});

    ASSERT_TRUE(recounted.StatisticsByAnalyte.at(0));
    EXPECT_EQ(recounted.StatisticsByAnalyte[0]->Height().Kept, (std::vector<double>{8.0, 7.0}));
    ASSERT_TRUE(recounted.StatisticsByAnalyte.at(1));
    // b2 is flagged for both, but has a height of oxygen only.
    EXPECT_EQ(recounted.LeftOutByAnalyte, (std::vector<int>{1, 0}));
    ExpectSame(recounted.Statistics, Records()[7].Statistics);

    const FileRecord all = RecountedRecord(sample, LeaveOut{});
    ASSERT_TRUE(all.StatisticsByAnalyte.at(0));
    ExpectSame(all.StatisticsByAnalyte[0]->Height(), all.Statistics);
    EXPECT_EQ(all.LeftOutByAnalyte, (std::vector<int>{0, 0}));
}

// A sample left with fewer than two replicates has no statistics, and still says how many it
// left out.
TEST_F(SampleRecountTest, RecountedRecordWithoutStatisticsCountsWhatItLeftOut) {
    const std::vector<FileRecord> sample(Records().begin(), Records().begin() + 4);
    ASSERT_TRUE(sample.back().StatisticsByAnalyte.at(0));
    const FileRecord recounted = RecountedRecord(sample, LeaveOut{false, {2, 3}});
    EXPECT_FALSE(recounted.StatisticsByAnalyte.at(0));
    EXPECT_FALSE(recounted.StatisticsByAnalyte.at(1));
    EXPECT_EQ(recounted.LeftOutByAnalyte, (std::vector<int>{2, 2}));
    // The record as the run handed it over leaves nothing out.
    EXPECT_TRUE(sample.back().LeftOutByAnalyte.empty());
}

}  // namespace
}  // namespace kelmarin
