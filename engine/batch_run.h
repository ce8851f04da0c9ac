#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis_settings.h"
#include "engine_state.h"
#include "run_environment.h"

namespace kelmarin {

inline constexpr int MaxReplicates = 20;
inline constexpr const char* SummaryReportName = "KelmarinSummary.txt";
inline constexpr const char* PlotReportName = "KelmarinPlot.txt";

struct RunOutcome {
    // The run went through every file and appended its closing lines.
    bool completed = false;
    // Why the run stopped early, when it did.
    std::string failure;
    // Reports that could not be created or written completely, and why.
    std::vector<std::string> report_problems;
    // Listed files that could not be read, and why. Each one was taken as not a scan file, so
    // its results are missing from the reports.
    std::vector<std::string> file_problems;

    bool Succeeded() const { return completed && report_problems.empty() && file_problems.empty(); }
};

// Reads, smooths and measures every file of the list in order, groups the files into samples,
// writes the summary and plot reports into the directory and hands one result line per file,
// then " " and "Job Complete", to `sink`.
RunOutcome RunBatch(const AnalysisSettings& settings, ResultSink& sink, EngineState& state,
                    const RunEnvironment& environment);

}  // namespace kelmarin
