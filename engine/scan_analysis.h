// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One scan file's analysis as a plot shows it: the points, the windows, the chosen points and
// every analyte's peak, from the path every file of a run takes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis_settings.h"
#include "engine/analyte_measurement.h"
#include "engine/analytes.h"
#include "engine/baseline_drawing.h"
#include "engine/engine_state.h"
#include "engine/file_record.h"
#include "engine/quality_flags.h"
#include "engine/run_settings.h"

namespace kelmarin {

// A point the peak measurement chose.
struct PointChoice {
    // The slot; NoChoiceIndex when a fallback found none (its current is then the end marker's).
    int Index = NoChoiceIndex;
    // As the measurement stored them: single precision.
    float Potential = 0.0f;
    float Current = 0.0f;
    // Found by the falling-step search, rather than by the window's fallback.
    bool FromFallingStep = false;
};

// A window of the peak measurement: the potentials p with Lower <= p < Upper.
struct PotentialWindow {
    float Lower = 0.0f;
    float Upper = 0.0f;
};

// One analyte's peak in a scan, as a plot shows it.
struct AnalytePeak {
    Analyte Of;
    AnalyteValue Value;
    PotentialWindow ViWindow;
    PotentialWindow VfWindow;
    PointChoice Maximum;
    PointChoice Minimum;
    // As the summary report writes a status: "OK ", "-Vf", "-Vi" or "-Vf-Vi".
    std::string Status;
    // What makes this measurement doubtful, besides the file's own flags.
    QualityFlags Flags;
    // The baseline the peak was also measured above, when the analyte has one that was fitted.
    std::optional<BaselineDrawing> Baseline;
};

// The windows, points and status of `value` measured for `analyte`.
AnalytePeak DescribePeak(const Analyte& analyte, const AnalyteValue& value);

// Everything one file's analysis found, as a plot shows it.
struct ScanAnalysis {
    enum class Setting { None, Smoothing, Vi, Vf };

    // Why the file could not be read at all (missing, no permission); empty when it was read.
    std::string ReadProblem;
    bool IsScan = false;
    ScanHeader Header;
    // The stored points: potential (V, sign inverted), current and smoothed current (nA).
    std::vector<double> Potential;
    std::vector<double> Current;
    std::vector<double> SmoothedCurrent;
    // The smoothing's half-width h: the last h smoothed points are not computed and hold zero.
    int HalfWidth = 0;
    // What makes every measurement in the file doubtful, once it is smoothed.
    QualityFlags FileFlags;

    // A setting that does not convert stops the analysis there: which one, and the message.
    Setting FailedSetting = Setting::None;
    std::string Failure;

    // Whether the peak was measured (the oxygen setting), and what it found.
    bool Measured = false;
    float Vi = 0.0f;
    float Vf = 0.0f;
    PotentialWindow ViWindow;
    PotentialWindow VfWindow;
    PointChoice Maximum;
    PointChoice Minimum;
    PeakResult Peak;
    std::string Status;

    // Every analyte measured, oxygen first when it was: its own peak, windows and points.
    std::vector<AnalytePeak> Peaks;
    // Ticked rows of the peak table that were not measured, and calibrations not taken, each
    // named with the reason.
    std::vector<std::string> PeakProblems;
};

// Reads, smooths and measures the file at `path` as a run does, with its typed settings. Raises
// nothing: a setting that does not convert is named in the result.
ScanAnalysis AnalyseScanFile(const std::string& path, const RunSettings& settings,
                             EngineState& state);
// The same, with the settings' texts converted once with `decimal_separator`.
ScanAnalysis AnalyseScanFile(const std::string& path, const AnalysisSettings& settings,
                             std::string_view decimal_separator, EngineState& state);

// What a run left in `state` for the scan file it took last, with the analytes of its `record`,
// as AnalyseScanFile gives it: a sink of a run calls it from FileDone for a scan file, to see
// that file exactly as the run measured it (a file read again later might have changed, and the
// state a run carries from file to file would not be there).
ScanAnalysis DescribeLastScan(const EngineState& state, const FileRecord& record,
                              const RunSettings& settings);

}  // namespace kelmarin
