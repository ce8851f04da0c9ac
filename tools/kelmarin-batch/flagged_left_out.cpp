// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/flagged_left_out.h"

#include "engine/quoted_excerpt.h"

namespace kelmarin {
namespace {

// Recounts each sample's statistics without its flagged replicates and tallies, per analyte, how
// many that drops over the run. Take receives the records in run order and gathers those of one
// sample; at a record that carries sample flags it has Count update the tallies and returns a
// recounted record instead of the one passed in. Sentences turns the tallies into text once the
// run is over. The selection below serves both the tallies and the recounted record, so the two
// agree.
const LeaveOut Flagged{.Flagged = true, .Unticked = {}};

// Both forms bring their own leading space: a count of 1 with " sample has" gives "1 sample has",
// while 0 and 2 take the plural.
std::string Counted(int count, const char* one, const char* more) {
    return std::to_string(count) + (count == 1 ? one : more);
}

}  // namespace

const LeaveOut& FlaggedLeftOut::LeftOut() {
    return Flagged;
}

const FileRecord& FlaggedLeftOut::Take(const FileRecord& record) {
    if (tallies_.empty() && record.Analytes) {
        // Named as every message names an analyte: quoted, and cut to a length a line can show.
        for (const Analyte& analyte : *record.Analytes)
            tallies_.push_back({QuotedName(ShownName(analyte.Name))});
    }
    // Another sample name starts a new group, so the stored records all share one Sample.
    if (!sample_.empty() && sample_.front().Sample != record.Sample) sample_.clear();
    // Stored as a copy, since the recount at the end of the sample needs the earlier replicates
    // again.
    sample_.push_back(record);
    // Only the file that completes a sample carries the sample's flags, one set per analyte.
    if (record.SampleFlags.empty()) return record;
    Count(record);
    recounted_ = RecountedRecord(sample_, Flagged);
    return recounted_;
}

void FlaggedLeftOut::Count(const FileRecord& completing) {
    for (std::size_t k = 0; k < tallies_.size(); ++k) {
        const std::vector<RecountedSample> samples = RecountSamples(sample_, k, Flagged);
        if (samples.empty()) continue;
        const RecountedSample& sample = samples.back();
        Tally& tally = tallies_[k];
        // Counted excludes the replicates left out, so the sum restores all the kept ones: 3
        // counted and 1 left out add 4 to kept and 1 to left_out.
        tally.kept += sample.Counted + sample.LeftOut;
        tally.left_out += sample.LeftOut;
        // The index is checked first because the list may be shorter than the tallies. A sample
        // that had no statistics to begin with is not blamed on the flags.
        const bool had_statistics =
            k < completing.StatisticsByAnalyte.size() && completing.StatisticsByAnalyte[k];
        if (had_statistics && !sample.Statistics) ++tally.samples_without;
    }
}

std::vector<std::string> FlaggedLeftOut::Sentences(const std::string& views) const {
    std::vector<std::string> sentences;
    for (const Tally& tally : tallies_) {
        const std::string kept = Counted(tally.kept, " kept replicate", " kept replicates");
        std::string sentence = "the statistics of " + tally.analyte + " in " + views;
        // With 2 of 6 left out this reads "leave out 2 of its 6 kept replicates, the flagged
        // ones".
        sentence += tally.left_out == 0 ? " leave out none of its " + kept + ": none is flagged"
                                        : " leave out " + std::to_string(tally.left_out) +
                                              " of its " + kept + ", the flagged ones";
        if (tally.samples_without > 0) {
            sentence += "; " + Counted(tally.samples_without, " sample has", " samples have") +
                        " fewer than two left and no statistics there";
        }
        sentences.push_back(std::move(sentence));
    }
    return sentences;
}

}  // namespace kelmarin
