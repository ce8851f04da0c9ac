// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_work.h"

#include <algorithm>
#include <utility>

#include "engine/analyte_values.h"
#include "engine/scan_analysis.h"
#include "engine/smoothing.h"

namespace kelmarin {
namespace {

using Slots = std::array<double, MaxScanPoints>;

void CopyAndClear(const Slots& from, Slots& to, int copied, int cleared) {
    std::copy_n(from.begin(), copied, to.begin());
    if (cleared > copied) std::fill(to.begin() + copied, to.begin() + cleared, 0.0);
}

}  // namespace

void AnalyseFile(const std::string& path, const ScanSettings& settings,
                 const std::vector<Analyte>& analytes, FileWork& work,
                 const FileIdentities* held_back) {
    EngineState& area = work.area;
    const int written = std::exchange(work.extent, MaxScanPoints);
    work.is_scan = ReadScanStep(path, area, written, held_back);
    work.held_back = area.Reader.HeldBack();
    work.extent = work.is_scan ? area.Scan.ScanPointCount : 0;
    if (!work.is_scan || !settings.HalfWidth.Ok()) return;
    const int half_width = settings.HalfWidth.Value();
    SmoothScanStep(half_width, area);
    work.extent = SmoothedExtent(area.Scan.ScanPointCount, half_width);
    work.check = CheckScan(area.Scan, half_width, area.Reader.IrregularData());
    if (settings.OxygenChecked && !(settings.Vi.Ok() && settings.Vf.Ok())) return;
    MeasureScanStep(settings, area);
    MeasureAnalyteValues(area.Scan, half_width, area.Peak, analytes, work.values);
}

void TakeOverRead(const FileWork& work, EngineState& state, int& state_extent) {
    const ScanArrays& from = work.area.Scan;
    ScanArrays& to = state.Scan;
    const int copied = work.is_scan ? work.extent : 0;
    CopyAndClear(from.ScanPotential, to.ScanPotential, copied, state_extent);
    CopyAndClear(from.ScanCurrent, to.ScanCurrent, copied, state_extent);
    CopyAndClear(from.SmoothedCurrent, to.SmoothedCurrent, copied,
                 std::min(state_extent, NoChoiceIndex));
    state_extent = copied;
    // The last slot is cleared before every file like the others, but the end marker's: what a
    // scan file leaves there is taken over whole, and a file that is not one leaves the marker.
    to.ScanPotential[NoChoiceIndex] = from.ScanPotential[NoChoiceIndex];
    to.ScanCurrent[NoChoiceIndex] = from.ScanCurrent[NoChoiceIndex];
    if (!work.is_scan) {
        state.Header.FileLabel = NotScanDataFile;
        return;
    }
    to.SmoothedCurrent[NoChoiceIndex] = from.SmoothedCurrent[NoChoiceIndex];
    to.ScanPointCount = from.ScanPointCount;
    state.Header = work.area.Header;
}

}  // namespace kelmarin
