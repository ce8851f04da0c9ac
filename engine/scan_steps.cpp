// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_steps.h"

#include "engine/smoothing.h"

namespace kelmarin {

// Moves one scan through the shared EngineState, each step working on what the one before left
// there.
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
    // Both values are taken before the measurement, so a setting error leaves state.Peak as it
    // was.
    const float vi = settings.Vi.Value();
    const float vf = settings.Vf.Value();
    MeasureOxygenPeak(state.Scan, vi, vf, state.Peak);
}

std::string_view PeakStatus(const PeakResult& peak) {
    // A missing maximum is reported as Vf, a missing minimum as Vi: MinFound alone gives "-Vf".
    if (peak.MaxFound && peak.MinFound) return "OK ";
    if (peak.MinFound) return "-Vf";
    if (peak.MaxFound) return "-Vi";
    return "-Vf-Vi";
}

}  // namespace kelmarin
