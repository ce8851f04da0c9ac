// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/baseline_drawing.h"

namespace kelmarin {

// Turns a measured peak into the arrays a plot needs, without fitting anything again. One walk
// along the curve evaluates the stored model at each slot between the windows' outer edges and
// copies the points strictly between the windows a second time, as the region.
std::optional<BaselineDrawing> DrawBaseline(const ScanArrays& scan, std::span<const double> curve,
                                            const BaselinePeak& peak) {
    // The slot indexes this curve below, so it must lie within it.
    if (!peak.Model || peak.PeakSlot < 0 || peak.PeakSlot >= static_cast<int>(curve.size()))
        return std::nullopt;
    const BaselineModel& model = *peak.Model;
    const PotentialRange lower = peak.Setting.Lower();
    const PotentialRange upper = peak.Setting.Upper();
    BaselineDrawing drawing;
    drawing.Method = model.Method;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const double potential = scan.ScanPotential[i];
        if (potential < lower.From || potential > upper.To) continue;
        const double baseline = model.At(potential);
        drawing.Potential.push_back(potential);
        drawing.Baseline.push_back(baseline);
        drawing.Current.push_back(curve[i]);
        // The bounds belong to the windows: with windows 0.25 to 0.5 V and 0.75 to 1 V, 0.5 V
        // enters only the full arrays, 0.6 V both sets.
        if (potential > lower.To && potential < upper.From) {
            drawing.RegionPotential.push_back(potential);
            drawing.RegionBaseline.push_back(baseline);
            drawing.RegionCurrent.push_back(curve[i]);
        }
    }
    const auto top = static_cast<std::size_t>(peak.PeakSlot);
    drawing.PeakPotential = scan.ScanPotential[top];
    drawing.PeakCurrent = curve[top];
    drawing.PeakBaseline = model.At(drawing.PeakPotential);
    return drawing;
}

}  // namespace kelmarin
