// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a run is given, taken whole before it starts: the directory, the file names in order and
// every setting as the text the user typed; and the sink its result lines go to.

#include <string>
#include <vector>

#include "engine/usable_cores.h"

namespace kelmarin {

// A calibration as typed: the slope in nA per uM and the current at zero concentration in nA.
// An empty slope means none; an empty zero means 0.
struct CalibrationTexts {
    std::string SlopeText;
    std::string ZeroText;
};

// How an analyte's peak is measured above a baseline, as typed: the method's name ("tangent",
// "linear", "quadratic", "cubic" or "exponential"; empty for none) and the background windows
// either side of the peak, in volts as Vi and Vf are typed. An empty window text takes its
// default: the left window is Vi +/- 0.15 V, the right one runs from Vf + 0.15 V to Vf + 0.30 V.
struct BaselineTexts {
    std::string Method;
    std::string LeftFromText;
    std::string LeftToText;
    std::string RightFromText;
    std::string RightToText;
};

// The smoothing the baseline measurement reads the current through, as typed: "moving" (the
// run's moving average), "savitzky-golay" with its half-width and polynomial order, or "none".
struct PeakSmoothingTexts {
    std::string Method = "moving";
    std::string HalfWidthText = "9";
    std::string OrderText = "3";
};

// A row of the peak table besides oxygen, as typed: ticked or not, the analyte's name, its
// window potentials, its calibration and its baseline.
struct PeakRowTexts {
    bool Checked = false;
    std::string Name;
    std::string ViText;
    std::string VfText;
    CalibrationTexts Calibration;
    BaselineTexts Baseline;
};

// Everything a run takes from whoever starts it, taken at once before it starts: the directory
// and the ordered file names, and the settings as the texts the user typed. The initial values
// are the settings screen's initial texts.
struct AnalysisSettings {
    std::string Directory;
    std::vector<std::string> FileNames;
    std::string ReplicatesText = "3";
    // Deliberate: the settings screen's omit box starts as " 1", with its blank, and the summary
    // header echoes the text as typed (golden_run_test pins it).
    std::string OmitText = " 1";
    std::string SmoothingText = "9";
    bool OxygenChecked = true;
    std::string ViText = "0.17";
    std::string VfText = "0.66";
    CalibrationTexts OxygenCalibration;
    BaselineTexts OxygenBaseline;
    // The other rows of the peak table, in the table's order. Only ticked rows are measured, and
    // only into outputs of their own: the reports and result lines stay those of oxygen alone.
    std::vector<PeakRowTexts> OtherPeaks;
    // For every analyte with a baseline.
    PeakSmoothingTexts PeakSmoothing;
    // How many threads read, smooth and measure the files; 1 does it all on the run's own
    // thread. Whatever the number, the run's results and the order of its effects are the same.
    int Jobs = UsableCores();
};

struct FileRecord;

// Receives the result lines of a run, whole and in order, and for callers that keep more (plots,
// tables), a record of every listed file once its lines are written.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    virtual void AppendLine(const std::string& line) = 0;
    virtual void FileDone(const FileRecord&) {}
};

}  // namespace kelmarin
