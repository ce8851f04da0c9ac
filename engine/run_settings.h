// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings of a run converted once from the texts the user typed: every number a setting
// holds, or the error its text gives, and the analytes and quantities every file is measured
// for. The batch run, its helper threads and the plots of a single file all take this value.

#include <memory>
#include <optional>
#include <string_view>

#include "engine/analysis_settings.h"
#include "engine/analytes.h"
#include "engine/peak_smoothing.h"
#include "engine/quantities.h"
#include "engine/scan_settings.h"

namespace kelmarin {

// The replicate slots of a sample.
inline constexpr int MaxReplicates = 20;

struct RunSettings {
    // The texts as typed: the summary report's header echoes them.
    AnalysisSettings Texts;
    // The counts of a sample, as integers whatever their sign: the run checks their range.
    Converted<int> Replicates = 0;
    Converted<int> Omit = 0;
    // The smoothing box's integer, whatever its sign; Scan.HalfWidth is what a run can use.
    Converted<int> SmoothingNumber = 0;
    ScanSettings Scan;
    // The analytes every scan file is measured for, shared with the records, and the ticked rows
    // that could not be taken.
    std::shared_ptr<const std::vector<Analyte>> Analytes;
    std::vector<std::string> AnalyteProblems;
    bool NeedsPeaksTable = false;
    // What each analyte's measurement yields, shared with the records.
    std::shared_ptr<const QuantityList> Quantities;
    // The current the baseline measurements read; the moving average when its texts give none
    // (the problem is then among the analytes').
    PeakSmoothing PeakCurrent;
    // How many threads read, smooth and measure the files: 1 does it all on the run's own thread.
    // Whatever the number, the run's results and the order of its effects are the same.
    int Jobs = 1;
};

// Converts every text of `settings` once, Vi, Vf and the peak rows with `decimal_separator`. A
// text that does not convert is kept as its error, raised where a run takes the value.
RunSettings ConvertRunSettings(const AnalysisSettings& settings, std::string_view decimal_separator,
                               std::shared_ptr<const QuantityList> quantities = nullptr);

}  // namespace kelmarin
