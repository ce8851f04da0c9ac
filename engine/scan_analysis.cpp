// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_analysis.h"

#include <exception>

#include "engine/batch_run.h"
#include "engine/oxygen_peak.h"
#include "engine/scan_checks.h"
#include "engine/smoothing.h"

namespace kelmarin {
namespace {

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
    analysis.Header = state.Header;
    const ScanArrays& scan = state.Scan;
    analysis.Potential = StoredPoints(scan.ScanPotential, scan.ScanPointCount);
    analysis.Current = StoredPoints(scan.ScanCurrent, scan.ScanPointCount);
}

// After the smoothing step, which has taken the half-width.
void NoteSmoothing(const EngineState& state, int half_width, ScanAnalysis& analysis) {
    analysis.SmoothedCurrent = StoredPoints(state.Scan.SmoothedCurrent, state.Scan.ScanPointCount);
    analysis.HalfWidth = half_width;
}

// As the run checks a scan file it has read and smoothed.
void NoteFileFlags(const EngineState& state, ScanAnalysis& analysis) {
    analysis.FileFlags =
        CheckScan(state.Scan, analysis.HalfWidth, state.Reader.IrregularData()).Flags;
}

void NoteMeasurement(const ScanSettings& settings, const EngineState& state,
                     ScanAnalysis& analysis) {
    const PeakResult& peak = state.Peak;
    analysis.Measured = settings.OxygenChecked;
    analysis.Peak = peak;
    analysis.Status = PeakStatus(peak);
    analysis.ViWindow = WindowAround(analysis.Vi);
    analysis.VfWindow = WindowAround(analysis.Vf);
    analysis.Maximum = {peak.MaxIndex, peak.MaxPotential, peak.MaxCurrent, peak.MaxFound};
    analysis.Minimum = {peak.MinIndex, peak.MinPotential, peak.MinCurrent, peak.MinFound};
}

// Oxygen as the run measured it; every other analyte on the same smoothed scan.
void NotePeaks(const AnalysisSettings& settings, std::string_view decimal_separator,
               const EngineState& state, ScanAnalysis& analysis) {
    AnalyteChoice choice = ChooseAnalytes(settings, decimal_separator);
    analysis.PeakProblems = std::move(choice.Problems);
    for (const Analyte& analyte : choice.Analytes) {
        AnalyteValue value = analyte.IsOxygen ? ValueOfPeak(state.Peak, analyte)
                                              : MeasureAnalyte(state.Scan, analyte);
        value.Flags = MeasurementFlags(state.Scan, analysis.HalfWidth, analyte, value);
        analysis.Peaks.push_back(DescribePeak(analyte, value));
    }
}

}  // namespace

AnalytePeak DescribePeak(const Analyte& analyte, const AnalyteValue& value) {
    const PeakResult& peak = value.Peak;
    AnalytePeak described;
    described.Of = analyte;
    described.Value = value;
    described.ViWindow = WindowAround(analyte.Vi);
    described.VfWindow = WindowAround(analyte.Vf);
    described.Maximum = {peak.MaxIndex, peak.MaxPotential, peak.MaxCurrent, peak.MaxFound};
    described.Minimum = {peak.MinIndex, peak.MinPotential, peak.MinCurrent, peak.MinFound};
    described.Status = PeakStatus(peak);
    described.Flags = value.Flags;
    return described;
}

bool ReadScanStep(const std::string& path, EngineState& state, int written,
                  const FileIdentities* held_back) {
    state.Scan.ClearBelow(written);
    state.Reader.ReadScanFile(path, state.Scan, state.Header, held_back);
    return state.Header.FileLabel != NotScanDataFile;
}

void SmoothScanStep(int half_width, EngineState& state) {
    Smooth(state.Scan, half_width);
}

void MeasureScanStep(const ScanSettings& settings, EngineState& state) {
    if (!settings.OxygenChecked) {
        state.Peak = PeakResult{};
        return;
    }
    const float vi = settings.Vi.Value();
    const float vf = settings.Vf.Value();
    MeasureOxygenPeak(state.Scan, vi, vf, state.Peak);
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
    analysis.ReadProblem = state.Reader.Problem();
    if (!is_scan) return analysis;
    NoteScan(state, analysis);

    const ScanSettings converted = ConvertScanSettings(settings, decimal_separator);
    using Setting = ScanAnalysis::Setting;
    int half_width = 0;
    if (!Take(analysis, Setting::Smoothing, [&] { half_width = converted.HalfWidth.Value(); }))
        return analysis;
    SmoothScanStep(half_width, state);
    NoteSmoothing(state, half_width, analysis);
    NoteFileFlags(state, analysis);
    if (converted.OxygenChecked) {
        // The run takes Vi before Vf; the first that fails is the one named.
        if (!Take(analysis, Setting::Vi, [&] { analysis.Vi = converted.Vi.Value(); }) ||
            !Take(analysis, Setting::Vf, [&] { analysis.Vf = converted.Vf.Value(); })) {
            return analysis;
        }
    }
    MeasureScanStep(converted, state);
    NoteMeasurement(converted, state, analysis);
    NotePeaks(settings, decimal_separator, state, analysis);
    return analysis;
}

ScanAnalysis DescribeLastScan(const EngineState& state, const FileRecord& record,
                              const AnalysisSettings& settings,
                              std::string_view decimal_separator) {
    const ScanSettings converted = ConvertScanSettings(settings, decimal_separator);
    ScanAnalysis analysis;
    NoteScan(state, analysis);
    NoteSmoothing(state, converted.HalfWidth.Value(), analysis);
    analysis.FileFlags = record.Check.Flags;
    if (converted.OxygenChecked) {
        analysis.Vi = converted.Vi.Value();
        analysis.Vf = converted.Vf.Value();
    }
    NoteMeasurement(converted, state, analysis);
    if (record.Analytes) {
        const std::vector<Analyte>& analytes = *record.Analytes;
        for (std::size_t k = 0; k < analytes.size() && k < record.Values.size(); ++k)
            analysis.Peaks.push_back(DescribePeak(analytes[k], record.Values[k]));
    }
    return analysis;
}

}  // namespace kelmarin
