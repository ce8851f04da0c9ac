// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_work.h"

#include <algorithm>
#include <utility>

#include "engine/analyte_values.h"
#include "engine/scan_steps.h"
#include "engine/smoothing.h"

namespace kelmarin {
namespace {

using Slots = std::array<double, MaxScanPoints>;

// Slots from the larger of `copied` and `cleared` on are left untouched, so the caller must know
// they already hold zero. With 300 copied and 500 to clear, slots 300 to 499 are zeroed; with 200
// to clear, nothing is.
void CopyAndClear(const Slots& from, Slots& to, int copied, int cleared) {
    std::copy_n(from.begin(), copied, to.begin());
    if (cleared > copied) std::fill(to.begin() + copied, to.begin() + cleared, 0.0);
}

}  // namespace

void AnalyseFile(const std::string& path, const RunSettings& settings, EngineState& state,
                 FileAnalysis& found, const FileIdentities* held_back) {
    // The full extent stands while the file is read: should an exception leave this function, the
    // next call gets MaxScanPoints as `written`, not a count that is too small.
    const int written = std::exchange(found.extent, MaxScanPoints);
    found.smoothed = found.measured = false;
    found.values.clear();
    found.is_scan = ReadScanStep(path, state, written, held_back);
    found.held_back = state.Reader.HeldBack();
    found.extent = found.is_scan ? state.Scan.ScanPointCount : 0;
    const ScanSettings& scan = settings.Scan;
    if (!found.is_scan || !scan.HalfWidth.Ok()) return;
    const int half_width = scan.HalfWidth.Value();
    SmoothScanStep(half_width, state);
    found.smoothed = true;
    // Worked out again after smoothing, because TakeOverRead copies this many slots of all three
    // arrays.
    found.extent = SmoothedExtent(state.Scan.ScanPointCount, half_width);
    found.check = CheckScan(state.Scan, half_width, state.Reader.IrregularData());
    // Vi and Vf stop the analysis only when oxygen is ticked. The file then stays smoothed and
    // checked, but not measured.
    if (scan.OxygenChecked && !(scan.Vi.Ok() && scan.Vf.Ok())) return;
    MeasureScanStep(scan, state);
    MeasureAnalyteValues(state.Scan, half_width, state.Peak, *settings.Analytes,
                         *settings.Quantities, settings.PeakCurrent, found.values);
    found.measured = true;
}

void TakeOverRead(const FileWork& work, EngineState& state, int& state_extent) {
    const ScanArrays& from = work.area.Scan;
    ScanArrays& to = state.Scan;
    const bool is_scan = work.found.is_scan;
    const int copied = is_scan ? work.found.extent : 0;
    CopyAndClear(from.ScanPotential, to.ScanPotential, copied, state_extent);
    CopyAndClear(from.ScanCurrent, to.ScanCurrent, copied, state_extent);
    // Stops short of the last slot, since a file that is not a scan file must leave the end marker
    // standing.
    CopyAndClear(from.SmoothedCurrent, to.SmoothedCurrent, copied,
                 std::min(state_extent, NoChoiceIndex));
    // Updated only now, as the three calls above need the old extent to know what to clear.
    state_extent = copied;
    // The last slot is cleared before every file like the others, but the end marker's: what a
    // scan file leaves there is taken over whole, and a file that is not one leaves the marker.
    to.ScanPotential[NoChoiceIndex] = from.ScanPotential[NoChoiceIndex];
    to.ScanCurrent[NoChoiceIndex] = from.ScanCurrent[NoChoiceIndex];
    // The point count and the rest of the header stay as the file before left them.
    if (!is_scan) {
        state.Header.FileLabel = NotScanDataFile;
        return;
    }
    to.SmoothedCurrent[NoChoiceIndex] = from.SmoothedCurrent[NoChoiceIndex];
    to.ScanPointCount = from.ScanPointCount;
    state.Header = work.area.Header;
}

}  // namespace kelmarin
