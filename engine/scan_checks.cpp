// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_checks.h"

#include <algorithm>
#include <cmath>

#include "engine/oxygen_peak.h"

namespace kelmarin {
namespace {

// As the measurement bounds a window: Lower <= p < Upper.
bool WindowHoldsAPoint(const ScanArrays& scan, float centre) {
    const double lower = WindowBound(centre, -WindowHalfWidth);
    const double upper = WindowBound(centre, WindowHalfWidth);
    const auto begin = scan.ScanPotential.begin();
    return std::any_of(begin, begin + scan.ScanPointCount,
                       [&](double p) { return p >= lower && p < upper; });
}

bool AllFinite(const std::array<double, MaxScanPoints>& slots, int count) {
    return std::all_of(slots.begin(), slots.begin() + count,
                       [](double value) { return std::isfinite(value); });
}

}  // namespace

ScanCheck CheckScan(const ScanArrays& scan, int half_width, bool irregular_data) {
    ScanCheck check;
    const int count = scan.ScanPointCount;
    if (irregular_data) check.Flags.Add(QualityFlag::IrregularData);
    if (count > 0 && 2 * static_cast<long long>(half_width) > count)
        check.Flags.Add(QualityFlag::WideSmoothing);
    if (!AllFinite(scan.ScanPotential, count) || !AllFinite(scan.ScanCurrent, count) ||
        !AllFinite(scan.SmoothedCurrent, count)) {
        check.Flags.Add(QualityFlag::NotFinite);
    }
    if (count > 0) {
        const auto [lowest, highest] =
            std::minmax_element(scan.ScanPotential.begin(), scan.ScanPotential.begin() + count);
        check.LowestPotential = *lowest;
        check.HighestPotential = *highest;
    }
    return check;
}

QualityFlags MeasurementFlags(const ScanArrays& scan, const Analyte& analyte,
                              const AnalyteValue& value) {
    const PeakResult& peak = value.Peak;
    QualityFlags flags;
    if (!peak.MinFound) flags.Add(QualityFlag::ViNoFallingStep);
    if (!peak.MaxFound) flags.Add(QualityFlag::VfNoFallingStep);
    if ((!peak.MaxFound && peak.MaxIndex == NoChoiceIndex) ||
        (!peak.MinFound && peak.MinIndex == NoChoiceIndex)) {
        flags.Add(QualityFlag::NoPointChosen);
    }
    if (value.Height && *value.Height < 0.0) flags.Add(QualityFlag::NegativeHeight);
    if (!WindowHoldsAPoint(scan, analyte.Vi)) flags.Add(QualityFlag::ViWindowEmpty);
    if (!WindowHoldsAPoint(scan, analyte.Vf)) flags.Add(QualityFlag::VfWindowEmpty);
    if (analyte.Vi > analyte.Vf) flags.Add(QualityFlag::ViAboveVf);
    const bool finite = std::isfinite(peak.MaxCurrent) && std::isfinite(peak.MinCurrent) &&
                        std::isfinite(peak.MaxPotential) && std::isfinite(peak.MinPotential) &&
                        (!value.Height || std::isfinite(*value.Height)) &&
                        (!value.Concentration || std::isfinite(*value.Concentration));
    if (!finite) flags.Add(QualityFlag::NotFinite);
    return flags;
}

}  // namespace kelmarin
