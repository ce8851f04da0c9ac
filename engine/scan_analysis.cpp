// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_analysis.h"

#include <span>

#include "engine/file_work.h"
#include "engine/peak_smoothing.h"
#include "engine/scan_steps.h"

namespace kelmarin {
namespace {

// Turns the state that one file's analysis leaves behind into a ScanAnalysis for a plot. Both
// routes share the same steps: the points first, then the smoothing, then the measurement.
// AnalyseScanFile runs AnalyseFile itself and returns early at the stage that failed, with the
// earlier stages filled in. DescribeLastScan measures nothing and describes what the state already
// holds, so it must be called before another file replaces that scan.
PotentialWindow WindowAround(float centre) {
    return {WindowBound(centre, -WindowHalfWidth), WindowBound(centre, WindowHalfWidth)};
}

// Copies only the filled slots, so the result has `count` values and not the array's 10000;
// `count` must lie within 0 to MaxScanPoints.
std::vector<double> StoredPoints(const std::array<double, MaxScanPoints>& slots, int count) {
    return {slots.begin(), slots.begin() + count};
}

PointChoice MaximumOf(const PeakResult& peak) {
    return {peak.MaxIndex, peak.MaxPotential, peak.MaxCurrent, peak.MaxFound};
}

PointChoice MinimumOf(const PeakResult& peak) {
    return {peak.MinIndex, peak.MinPotential, peak.MinCurrent, peak.MinFound};
}

void NoteScan(const EngineState& state, ScanAnalysis& analysis) {
    analysis.IsScan = true;
    analysis.Header = state.Header;
    const ScanArrays& scan = state.Scan;
    analysis.Potential = StoredPoints(scan.ScanPotential, scan.ScanPointCount);
    analysis.Current = StoredPoints(scan.ScanCurrent, scan.ScanPointCount);
}

// After the smoothing, which took the half-width.
void NoteSmoothing(const EngineState& state, int half_width, QualityFlags file_flags,
                   ScanAnalysis& analysis) {
    analysis.SmoothedCurrent = StoredPoints(state.Scan.SmoothedCurrent, state.Scan.ScanPointCount);
    analysis.HalfWidth = half_width;
    analysis.FileFlags = file_flags;
}

// The first of `settings`' texts the analysis stops at, in the order a run takes them.
bool NoteFailure(const Converted<float>& setting, ScanAnalysis::Setting name,
                 ScanAnalysis& analysis) {
    const SettingError* error = setting.Error();
    if (error == nullptr) return false;
    analysis.FailedSetting = name;
    analysis.Failure = error->message;
    return true;
}

// The baselines of the analytes that have one, drawn on the current they were measured on.
void NoteBaselines(const RunSettings& settings, const EngineState& state, ScanAnalysis& analysis) {
    std::vector<double> curve;
    int usable = -1;
    for (AnalytePeak& peak : analysis.Peaks) {
        if (!peak.Value.Baseline) continue;
        // -1 marks the curve as not yet computed: the first peak with a baseline computes it and
        // later peaks reuse it, so a scan without baselines never pays for it.
        if (usable < 0)
            usable =
                PeakCurve(state.Scan, settings.Scan.HalfWidth.Value(), settings.PeakCurrent, curve);
        peak.Baseline = DrawBaseline(
            state.Scan, std::span<const double>(curve).first(static_cast<std::size_t>(usable)),
            *peak.Value.Baseline);
    }
}

// Oxygen as the run measured it, then every analyte measured on the same smoothed scan.
void NoteMeasurement(const RunSettings& run, const EngineState& state,
                     const std::vector<Analyte>& analytes, const std::vector<AnalyteValue>& values,
                     ScanAnalysis& analysis) {
    const ScanSettings& settings = run.Scan;
    const PeakResult& peak = state.Peak;
    analysis.Measured = settings.OxygenChecked;
    // Without oxygen, Vi and Vf are not read from the settings and keep their zeros, so the two
    // windows below are then centred on 0 V.
    if (settings.OxygenChecked) {
        analysis.Vi = settings.Vi.Value();
        analysis.Vf = settings.Vf.Value();
    }
    analysis.Peak = peak;
    analysis.Status = PeakStatus(peak);
    analysis.ViWindow = WindowAround(analysis.Vi);
    analysis.VfWindow = WindowAround(analysis.Vf);
    analysis.Maximum = MaximumOf(peak);
    analysis.Minimum = MinimumOf(peak);
    // Pairs analytes with values by position, so both lists must be in the same order; the shorter
    // one ends the loop.
    for (std::size_t k = 0; k < analytes.size() && k < values.size(); ++k)
        analysis.Peaks.push_back(DescribePeak(analytes[k], values[k]));
    // Last, because it walks the peaks added just above.
    NoteBaselines(run, state, analysis);
}

}  // namespace

AnalytePeak DescribePeak(const Analyte& analyte, const AnalyteValue& value) {
    AnalytePeak described;
    described.Of = analyte;
    described.Value = value;
    described.ViWindow = WindowAround(analyte.Vi);
    described.VfWindow = WindowAround(analyte.Vf);
    described.Maximum = MaximumOf(value.Peak);
    described.Minimum = MinimumOf(value.Peak);
    described.Status = PeakStatus(value.Peak);
    described.Flags = value.Flags;
    return described;
}

ScanAnalysis AnalyseScanFile(const std::string& path, const RunSettings& settings,
                             EngineState& state) {
    ScanAnalysis analysis;
    FileAnalysis found;
    AnalyseFile(path, settings, state, found);
    // Taken before the early return, so that a file that could not be read still carries its
    // reason.
    analysis.ReadProblem = state.Reader.Problem();
    if (!found.is_scan) return analysis;
    NoteScan(state, analysis);
    const ScanSettings& scan = settings.Scan;
    // A scan left unsmoothed is taken to mean that the half-width did not convert, which is why
    // Error() is read without a null test. The raw points are already noted, so a plot can still
    // show them.
    if (!found.smoothed) {
        analysis.FailedSetting = ScanAnalysis::Setting::Smoothing;
        analysis.Failure = scan.HalfWidth.Error()->message;
        return analysis;
    }
    NoteSmoothing(state, scan.HalfWidth.Value(), found.check.Flags, analysis);
    if (!found.measured) {
        // The run takes Vi before Vf; the first that fails is the one named.
        if (!NoteFailure(scan.Vi, ScanAnalysis::Setting::Vi, analysis))
            NoteFailure(scan.Vf, ScanAnalysis::Setting::Vf, analysis);
        return analysis;
    }
    NoteMeasurement(settings, state, *settings.Analytes, found.values, analysis);
    analysis.PeakProblems = settings.AnalyteProblems;
    return analysis;
}

ScanAnalysis AnalyseScanFile(const std::string& path, const AnalysisSettings& settings,
                             std::string_view decimal_separator, EngineState& state) {
    return AnalyseScanFile(path, ConvertRunSettings(settings, decimal_separator), state);
}

// Takes the half-width's value without testing for an error, so it is only for a scan that was
// smoothed and measured; the failure fields, ReadProblem and PeakProblems keep their defaults.
ScanAnalysis DescribeLastScan(const EngineState& state, const FileRecord& record,
                              const RunSettings& settings) {
    ScanAnalysis analysis;
    NoteScan(state, analysis);
    NoteSmoothing(state, settings.Scan.HalfWidth.Value(), record.Check.Flags, analysis);
    // Stands in when the record has no analytes: the pairing loop then adds no peaks.
    static const std::vector<Analyte> none;
    NoteMeasurement(settings, state, record.Analytes ? *record.Analytes : none, record.Values,
                    analysis);
    return analysis;
}

}  // namespace kelmarin
