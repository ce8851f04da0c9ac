// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The run over a list of files (RunBatch): the record it keeps of each listed file, the outcome
// it hands back, and the names of the reports it writes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis_settings.h"
#include "engine/analyte_measurement.h"
#include "engine/analytes.h"
#include "engine/engine_state.h"
#include "engine/quality_flags.h"
#include "engine/run_environment.h"
#include "engine/sample_statistics.h"
#include "engine/scan_checks.h"

namespace kelmarin {

inline constexpr int MaxReplicates = 20;
inline constexpr const char* SummaryReportName = "KelmarinSummary.txt";
inline constexpr const char* PlotReportName = "KelmarinPlot.txt";
// Written only by a run that measures more than oxygen, or calibrates.
inline constexpr const char* PeaksTableName = "KelmarinPeaks.csv";
inline constexpr std::size_t MaxKeptFlagWarnings = 1000;

// A completed sample's statistics of one analyte, over its kept replicates that have a height.
struct AnalyteStatistics {
    SampleStatistics Height;
    // Of the concentrations, for a calibrated analyte.
    std::optional<SampleStatistics> Concentration;
};

// One listed file as the run handled it.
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
    // The run's analytes, oxygen first when it is ticked, shared by all the run's records.
    std::shared_ptr<const std::vector<Analyte>> Analytes;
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
    QualityFlags FlagsOf(std::size_t k) const;
};

struct RunOutcome {
    // The run went through every file and appended its closing lines.
    bool completed = false;
    // Why the run stopped early, when it did.
    std::string failure;
    // It stopped early because its stop request was made.
    bool stopped = false;
    // The files it went through, from the start of the list.
    int files_done = 0;
    // Reports that could not be created or written completely, and why; then the peaks table,
    // when it could not be, or was not, written.
    std::vector<std::string> report_problems;
    // A report could not be opened or emptied at the start, so the run wrote no other output
    // and never called RunEnvironment::reports_locked: nothing stands beside reports that hold
    // an earlier run's lines, or none, as if it agreed with them.
    bool outputs_withheld = false;
    // Listed files that could not be read, and why. Each one was taken as not a scan file, so
    // its results are missing from the reports.
    std::vector<std::string> file_problems;
    // What scan files held that their measurement left out (a data section ended by a word that
    // is not a number, points beyond the arrays) or that makes it doubtful (a file that changed
    // while it was read), one sentence each naming the file, and an earlier run's peaks table
    // removed, or left, beside this run's reports. They change no result.
    std::vector<std::string> warnings;
    // Ticked rows of the peak table the run could not measure, and calibrations it could not
    // take, one sentence each naming the row. The run went on without them.
    std::vector<std::string> setting_problems;
    // Flags of the run's settings: replicate and omit counts that leave no statistics.
    QualityFlags flags;
    // The flags the run found, one sentence each in list order: the settings', then each
    // flagged scan file's and each flagged sample's, up to MaxKeptFlagWarnings of them, so that
    // a campaign of flagged files takes no memory per file. They change no result.
    std::vector<std::string> flag_warnings;
    // The flagged files and samples beyond those; the peaks table's flag columns name them all.
    int flag_warnings_not_kept = 0;

    bool Succeeded() const { return completed && report_problems.empty() && file_problems.empty(); }
};

// Reads, smooths and measures every file of the list in order, groups the files into samples,
// writes the summary and plot reports into the directory and hands one result line per file,
// then " " and "Job Complete", to `sink`. A run with analytes besides oxygen, or calibrations,
// also writes the peaks table beside the reports.
RunOutcome RunBatch(const AnalysisSettings& settings, ResultSink& sink, EngineState& state,
                    const RunEnvironment& environment);

}  // namespace kelmarin
