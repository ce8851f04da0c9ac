// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The statistics of a run's samples counted again over the replicates a view keeps (flagged
// ones or those unticked by hand left out): the profile's, the Results window's and the tool's.

#include <cstddef>
#include <optional>
#include <set>
#include <vector>

#include "engine/file_record.h"
#include "engine/sample_values.h"

namespace kelmarin {

// Which kept replicates a view leaves out of its statistics: the flagged ones (a flag of the
// file or of the analyte's measurement), and any unticked by hand, by list position.
struct LeaveOut {
    bool Flagged = false;
    std::set<int> Unticked;

    bool Any() const { return Flagged || !Unticked.empty(); }
};

// A completed sample's statistics of one analyte, over the kept replicates a view counts.
struct RecountedSample {
    int Sample = 0;
    // The record of the file that completed the sample: its header fields place the sample.
    const FileRecord* Completing = nullptr;
    // Of each quantity of the run's list, where it has two values or more; none with fewer than
    // two heights.
    std::optional<AnalyteStatistics> Statistics;
    // Kept replicates with a height that were counted, and that the view left out; of these,
    // those unticked by hand (the others are left out for a flag).
    int Counted = 0;
    int LeftOut = 0;
    int Unticked = 0;
    // A counted replicate is flagged.
    bool IncludesFlagged = false;
    // The sample's own flags, as the run found them.
    QualityFlags SampleFlags;
};

// The completed samples of a run's `records` (every listed file's, in list order) for analyte
// `analyte` of the run, with their statistics recomputed by the run's formulas over the kept
// replicates `leave_out` keeps. Leaving nothing out gives the run's own statistics exactly.
std::vector<RecountedSample> RecountSamples(const std::vector<FileRecord>& records,
                                            std::size_t analyte, const LeaveOut& leave_out);

// The record of the file completing a sample, with each analyte's statistics recounted over the
// replicates `leave_out` keeps and saying how many it left out (LeftOutByAnalyte). `sample`
// holds the sample's records in list order, the completing one last. The O2 statistics of the
// plot report (`Statistics`) stay as the run wrote them.
FileRecord RecountedRecord(const std::vector<FileRecord>& sample, const LeaveOut& leave_out);

// Whether `leave_out` leaves this kept replicate out of analyte `analyte`'s statistics.
bool LeftOutBy(const LeaveOut& leave_out, const FileRecord& record, std::size_t analyte);

}  // namespace kelmarin
