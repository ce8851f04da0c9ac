// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The recounted statistics the batch tool's outputs show with --leave-out-flagged, and the
// sentences that say what they left out.

#include <string>
#include <vector>

#include "engine/file_record.h"
#include "engine/sample_recount.h"

namespace kelmarin {

// The statistics the batch tool's views show with --leave-out-flagged: every sample's completing
// record recounted over its kept replicates that carry no flag, and, for each analyte, how many
// replicates that leaves out over the run.
class FlaggedLeftOut {
public:
    // The record as the views show it: the file completing a sample recounted, any other as the
    // run handed it over. Valid until the next call.
    const FileRecord& Take(const FileRecord& record);
    // What the views leave out: every flagged replicate.
    static const LeaveOut& LeftOut();

    // One sentence per analyte of the run: what `views` (such as "the details table") leave out
    // of its statistics.
    std::vector<std::string> Sentences(const std::string& views) const;

private:
    struct Tally {
        // As the sentence names it.
        std::string analyte;
        int kept = 0;
        int left_out = 0;
        // Samples with statistics in the run that have none once the flagged are left out.
        int samples_without = 0;
    };

    void Count(const FileRecord& completing);

    // The records of the sample in hand, in list order.
    std::vector<FileRecord> sample_;
    FileRecord recounted_;
    std::vector<Tally> tallies_;
};

}  // namespace kelmarin
