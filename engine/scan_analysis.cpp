// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_analysis.h"

#include <exception>

#include "engine/number_text.h"
#include "engine/oxygen_peak.h"
#include "engine/run_error.h"
#include "engine/smoothing.h"

namespace kelmarin {
namespace {

int HalfWidth(std::string_view smoothing_text) {
    const int half_width = StrToInt(smoothing_text);
    if (half_width < 0) {
        throw RunError("The smoothing half-width '" + std::string(smoothing_text) +
                       "' is negative; it must be 0 or more.");
    }
    return half_width;
}

float WindowSetting(const std::string& text, std::string_view decimal_separator) {
    return static_cast<float>(StrToFloat(text, decimal_separator));
}

PotentialWindow WindowAround(float centre) {
    return {WindowBound(centre, -WindowHalfWidth), WindowBound(centre, WindowHalfWidth)};
}

std::vector<double> StoredPoints(const std::array<double, MaxScanPoints>& slots, int count) {
    return {slots.begin(), slots.begin() + count};
}

// Runs one step; a conversion or setting error names the setting and ends the analysis.
template <class Step>
bool Take(ScanAnalysis& analysis, ScanAnalysis::Setting setting, Step&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        analysis.FailedSetting = setting;
        analysis.Failure = error.what();
        return false;
    }
}

void NoteScan(const EngineState& state, ScanAnalysis& analysis) {
    analysis.IsScan = true;
    analysis.Header = state.header;
    const ScanArrays& scan = state.scan;
    analysis.Potential = StoredPoints(scan.ScanPotential, scan.ScanPointCount);
    analysis.Current = StoredPoints(scan.ScanCurrent, scan.ScanPointCount);
}

// After the smoothing step, which has read the half-width.
void NoteSmoothing(const EngineState& state, const AnalysisSettings& settings,
                   ScanAnalysis& analysis) {
    analysis.SmoothedCurrent = StoredPoints(state.scan.SmoothedCurrent, state.scan.ScanPointCount);
    analysis.HalfWidth = HalfWidth(settings.SmoothingText);
}

void NoteMeasurement(const AnalysisSettings& settings, const EngineState& state,
                     ScanAnalysis& analysis) {
    const PeakResult& peak = state.peak;
    analysis.Measured = settings.OxygenChecked;
    analysis.Peak = peak;
    analysis.Status = PeakStatus(peak);
    analysis.ViWindow = WindowAround(analysis.Vi);
    analysis.VfWindow = WindowAround(analysis.Vf);
    analysis.Maximum = {peak.MaxIndex, peak.MaxPotential, peak.MaxCurrent, peak.MaxFound};
    analysis.Minimum = {peak.MinIndex, peak.MinPotential, peak.MinCurrent, peak.MinFound};
}

}  // namespace

bool ReadScanStep(const std::string& path, EngineState& state) {
    state.scan.ClearForNextFile();
    state.reader.ReadScanFile(path, state.scan, state.header);
    return state.header.FileLabel != NotScanDataFile;
}

void SmoothScanStep(std::string_view smoothing_text, EngineState& state) {
    Smooth(state.scan, HalfWidth(smoothing_text));
}

void MeasureScanStep(const AnalysisSettings& settings, std::string_view decimal_separator,
                     EngineState& state) {
    if (!settings.OxygenChecked) {
        state.peak = PeakResult{};
        return;
    }
    const float vi = WindowSetting(settings.ViText, decimal_separator);
    const float vf = WindowSetting(settings.VfText, decimal_separator);
    MeasureOxygenPeak(state.scan, vi, vf, state.peak);
}

std::string_view PeakStatus(const PeakResult& peak) {
    if (peak.MaxFound && peak.MinFound) return "OK ";
    if (peak.MinFound) return "-Vf";
    if (peak.MaxFound) return "-Vi";
    return "-Vf-Vi";
}

ScanAnalysis AnalyseScanFile(const std::string& path, const AnalysisSettings& settings,
                             std::string_view decimal_separator, EngineState& state) {
    ScanAnalysis analysis;
    const bool is_scan = ReadScanStep(path, state);
    analysis.ReadProblem = state.reader.Problem();
    if (!is_scan) return analysis;
    NoteScan(state, analysis);

    using Setting = ScanAnalysis::Setting;
    if (!Take(analysis, Setting::Smoothing, [&] { SmoothScanStep(settings.SmoothingText, state); }))
        return analysis;
    NoteSmoothing(state, settings, analysis);
    if (settings.OxygenChecked) {
        // The run converts Vi before Vf; the first that fails is the one named.
        if (!Take(analysis, Setting::Vi,
                  [&] { analysis.Vi = WindowSetting(settings.ViText, decimal_separator); }) ||
            !Take(analysis, Setting::Vf,
                  [&] { analysis.Vf = WindowSetting(settings.VfText, decimal_separator); })) {
            return analysis;
        }
    }
    MeasureScanStep(settings, decimal_separator, state);
    NoteMeasurement(settings, state, analysis);
    return analysis;
}

ScanAnalysis DescribeLastScan(const EngineState& state, const AnalysisSettings& settings,
                              std::string_view decimal_separator) {
    ScanAnalysis analysis;
    NoteScan(state, analysis);
    NoteSmoothing(state, settings, analysis);
    if (settings.OxygenChecked) {
        analysis.Vi = WindowSetting(settings.ViText, decimal_separator);
        analysis.Vf = WindowSetting(settings.VfText, decimal_separator);
    }
    NoteMeasurement(settings, state, analysis);
    return analysis;
}

}  // namespace kelmarin
