// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sample_recount.h"

namespace kelmarin {
namespace {

// The replicates of one sample, gathered until its completing record.
class SampleGathering {
public:
    // `leave_out` is held by reference and must outlive the gathering.
    SampleGathering(std::size_t analyte, const LeaveOut& leave_out, std::size_t quantities)
        : analyte_(analyte), leave_out_(leave_out), values_(quantities) {}

    void Add(const FileRecord& record) {
        // A change of sample number drops what was gathered, so the records of one sample must
        // follow each other. This stands before the filters below, so that a record that is not
        // kept still starts its sample.
        if (record.Sample != sample_.Sample) Restart(record.Sample);
        if (!record.Kept || !record.IsScan || analyte_ >= record.Values.size()) return;
        const AnalyteValue& value = record.Values[analyte_];
        // A replicate without a height ends here and appears in neither Counted nor LeftOut.
        if (!value.Height()) return;
        if (LeftOutBy(leave_out_, record, analyte_)) {
            ++sample_.LeftOut;
            // A replicate both flagged and unticked counts as unticked. With three heights, one of
            // them flagged and Flagged set, the sample ends with Counted 2, LeftOut 1 and Unticked
            // 0.
            if (leave_out_.Unticked.count(record.ListPosition) != 0) ++sample_.Unticked;
            return;
        }
        ++sample_.Counted;
        if (record.FlagsOf(analyte_).Any()) sample_.IncludesFlagged = true;
        values_.Add(value.Quantities);
    }

    // The sample, when `record` completes it.
    std::optional<RecountedSample> Completed(const FileRecord& record) {
        // Only a record with flags for this analyte completes a sample; for the others the
        // gathering goes on.
        if (analyte_ >= record.SampleFlags.size()) return std::nullopt;
        RecountedSample sample = sample_;
        // The result points into the caller's records, which must stay in place for as long as it
        // is used.
        sample.Completing = &record;
        sample.SampleFlags = record.SampleFlags[analyte_];
        // The run gives no statistics to a sample completed by a file that is not a scan.
        if (record.IsScan) sample.Statistics = values_.Statistics();
        return sample;
    }

private:
    void Restart(int sample) {
        sample_ = RecountedSample{};
        sample_.Sample = sample;
        values_.Clear();
    }

    std::size_t analyte_;
    const LeaveOut& leave_out_;
    RecountedSample sample_;
    SampleValues values_;
};

}  // namespace

bool LeftOutBy(const LeaveOut& leave_out, const FileRecord& record, std::size_t analyte) {
    if (leave_out.Unticked.count(record.ListPosition) != 0) return true;
    return leave_out.Flagged && record.FlagsOf(analyte).Any();
}

FileRecord RecountedRecord(const std::vector<FileRecord>& sample, const LeaveOut& leave_out) {
    // `sample` must not be empty. The changes go into a copy, and the caller's record keeps the
    // run's statistics.
    FileRecord completing = sample.back();
    // The sample's flags stand on the completing record of every analyte, scan file or not.
    const std::size_t analytes = completing.SampleFlags.size();
    completing.LeftOutByAnalyte.assign(analytes, 0);
    for (std::size_t k = 0; k < analytes; ++k) {
        const std::vector<RecountedSample> recounted = RecountSamples(sample, k, leave_out);
        std::optional<AnalyteStatistics>* statistics = k < completing.StatisticsByAnalyte.size()
                                                           ? &completing.StatisticsByAnalyte[k]
                                                           : nullptr;
        // The run's statistics are cleared first, so that an analyte with no recounted sample does
        // not keep figures from before the replicates were left out.
        if (statistics) statistics->reset();
        if (recounted.empty()) continue;
        const RecountedSample& counted = recounted.back();
        completing.LeftOutByAnalyte[k] = counted.LeftOut;
        if (statistics) *statistics = counted.Statistics;
    }
    return completing;
}

std::vector<RecountedSample> RecountSamples(const std::vector<FileRecord>& records,
                                            std::size_t analyte, const LeaveOut& leave_out) {
    std::vector<RecountedSample> samples;
    std::size_t quantities = StandardQuantities()->size();
    // The first record's quantity list sets the size for the whole pass; the standard list only
    // stands in when there are no records.
    if (!records.empty()) quantities = records.front().QuantityListOf().size();
    SampleGathering gathering(analyte, leave_out, quantities);
    for (const FileRecord& record : records) {
        // Add comes before Completed, because the completing record is itself a replicate and has
        // to be in the statistics.
        gathering.Add(record);
        if (auto sample = gathering.Completed(record)) samples.push_back(std::move(*sample));
    }
    return samples;
}

}  // namespace kelmarin
