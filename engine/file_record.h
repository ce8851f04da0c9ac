// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One listed file as a run handled it: what a run hands its sink for every file, and what the
// tables, the views and the recounts read.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analyte_measurement.h"
#include "engine/analytes.h"
#include "engine/oxygen_peak.h"
#include "engine/quality_flags.h"
#include "engine/quantities.h"
#include "engine/sample_statistics.h"
#include "engine/sample_values.h"
#include "engine/scan_checks.h"
#include "engine/scan_data.h"

namespace kelmarin {

struct FileRecord {
    // 1-based: the file's place in the list, its sample, and its place in that sample.
    int ListPosition = 0;
    int Sample = 0;
    int ReplicatePosition = 0;
    std::string Name;
    bool IsScan = false;
    // Counted in its sample's statistics.
    bool Kept = false;
    // For a scan file: what was read and measured.
    ScanHeader Header;
    int PointCount = 0;
    PeakResult Peak;
    std::string Status;
    // For a scan file: what makes every measurement in it doubtful, and its potentials' span.
    ScanCheck Check;
    // On the file that completes a sample with statistics, the sample's plot report line.
    std::optional<SampleStatistics> Statistics;
    // The run's analytes, oxygen first when it is ticked, and the quantities each measurement
    // yields, shared by all the run's records.
    std::shared_ptr<const std::vector<Analyte>> Analytes;
    std::shared_ptr<const QuantityList> Quantities;
    // For a scan file, its value of each analyte, in that order.
    std::vector<AnalyteValue> Values;
    // On the file that completes a sample: for each analyte, its statistics when it has two kept
    // heights or more.
    std::vector<std::optional<AnalyteStatistics>> StatisticsByAnalyte;
    // On the file that completes a sample, once a view has recounted the sample's statistics
    // (RecountedRecord): for each analyte, how many kept replicates with a height the view left
    // out, whether or not two or more are left for statistics. Empty as the run hands the record
    // over, since the run's own statistics leave none out.
    std::vector<int> LeftOutByAnalyte;
    // On the file that completes a sample, scan file or not: for each analyte, the sample's
    // flags (a file that is not a scan file among its replicates, a flagged kept replicate,
    // fewer kept replicates with a value than the settings ask for).
    std::vector<QualityFlags> SampleFlags;

    // Flags of the file and of analyte k's measurement in it, together.
    QualityFlags FlagsOf(std::size_t k) const {
        QualityFlags flags = Check.Flags;
        if (k < Values.size()) flags.Add(Values[k].Flags);
        return flags;
    }
    // The quantities of the run; the standard ones for a record made by hand.
    const QuantityList& QuantityListOf() const {
        return Quantities ? *Quantities : *StandardQuantities();
    }
};

}  // namespace kelmarin
