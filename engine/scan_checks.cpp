// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_checks.h"

#include <algorithm>
#include <cmath>

#include "engine/oxygen_peak.h"
#include "engine/smoothing.h"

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

// No instrument that records these scans reaches 1 A (1e9 nA).
constexpr double AbsurdCurrentLimit = 1e9;

using Slots = std::array<double, MaxScanPoints>;

// The negation catches nan too.
bool Absurd(double current) {
    return !(std::fabs(current) < AbsurdCurrentLimit);
}

// The stored currents behind the smoothed slots `read`: h more on each side, for the smoothing's
// reach (a head slot i takes slots 0 to 2i, within i + h), and within the scan.
bool ReadsAbsurdCurrent(const ScanArrays& scan, int half_width, SlotSpan read) {
    if (read.Empty()) return false;
    const long long first = std::max(0LL, static_cast<long long>(read.First) - half_width);
    const long long last = std::min(static_cast<long long>(scan.ScanPointCount) - 1,
                                    static_cast<long long>(read.Last) + half_width);
    for (long long i = first; i <= last; ++i) {
        if (Absurd(scan.ScanCurrent[static_cast<std::size_t>(i)])) return true;
    }
    return false;
}

bool ReadsAbsurdCurrent(const ScanArrays& scan, int half_width, const WindowSlots& window) {
    return ReadsAbsurdCurrent(scan, half_width, window.StepReads) ||
           ReadsAbsurdCurrent(scan, half_width, window.FallbackReads);
}

// A read at or past the end of the fully smoothed slots: the zeros of the scan's last h points,
// or past the scan. Only the end counts: a window whose lower bound lies before the scan's first
// point walks from slot 0, the scan's own first point, and the default Vi window does so on
// every scan that starts at 0.1 V. A point chosen near the start has flags of its own.
bool ReadsPastData(const WindowSlots& window, FullySmoothedSlots smoothed) {
    const auto past = [&](SlotSpan read) { return !read.Empty() && read.Last >= smoothed.End; };
    return past(window.StepReads) || past(window.FallbackReads);
}

// A point chosen on the first or last slot of its window's walk (a minimum, taken on the lower
// side of a falling step, also on the slot after the last) while the smoothed current beyond
// that edge is at least as far out, or there is no slot beyond it: the trace goes on towards a
// peak outside the window. A point on the edge with the current turning back beyond it is a
// peak inside the window and is not flagged.
bool OnOpenEdge(const Slots& s, SlotSpan walk, int chosen, bool maximum) {
    if (walk.Empty()) return false;
    const auto open = [&](int beyond) {
        if (beyond < 0 || beyond >= MaxScanPoints) return true;
        return maximum ? s[beyond] >= s[chosen] : s[beyond] <= s[chosen];
    };
    const bool last = chosen == walk.Last || (!maximum && chosen == walk.Last + 1);
    return (chosen == walk.First && open(chosen - 1)) || (last && open(chosen + 1));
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

QualityFlags MeasurementFlags(const ScanArrays& scan, int half_width, const Analyte& analyte,
                              const AnalyteValue& value, const QuantityList& quantities) {
    const PeakResult& peak = value.Peak;
    QualityFlags flags;
    if (!peak.MinFound) flags.Add(QualityFlag::ViNoFallingStep);
    if (!peak.MaxFound) flags.Add(QualityFlag::VfNoFallingStep);
    if ((!peak.MaxFound && peak.MaxIndex == NoChoiceIndex) ||
        (!peak.MinFound && peak.MinIndex == NoChoiceIndex)) {
        flags.Add(QualityFlag::NoPointChosen);
    }
    bool values_finite = true;
    for (std::size_t q = 0; q < quantities.size(); ++q) {
        const std::optional<double>& of = value.Of(q);
        if (!of) continue;
        values_finite = values_finite && std::isfinite(*of);
        if (quantities[q].Check) flags.Add(quantities[q].Check(*of));
    }
    if (!WindowHoldsAPoint(scan, analyte.Vi)) flags.Add(QualityFlag::ViWindowEmpty);
    if (!WindowHoldsAPoint(scan, analyte.Vf)) flags.Add(QualityFlag::VfWindowEmpty);
    if (analyte.Vi > analyte.Vf) flags.Add(QualityFlag::ViAboveVf);
    const bool finite = std::isfinite(peak.MaxCurrent) && std::isfinite(peak.MinCurrent) &&
                        std::isfinite(peak.MaxPotential) && std::isfinite(peak.MinPotential) &&
                        values_finite;
    if (!finite) flags.Add(QualityFlag::NotFinite);
    if (analyte.Baseline) {
        if (!value.Baseline || !value.Baseline->Model) flags.Add(QualityFlag::BaselineFit);
        if (value.Baseline && value.Baseline->EdgePeak) flags.Add(QualityFlag::EdgePeak);
    }

    const FullySmoothedSlots smoothed = FullySmoothed(scan.ScanPointCount, half_width);
    if (ReadsPastData(peak.ViSlots, smoothed) || ReadsPastData(peak.VfSlots, smoothed))
        flags.Add(QualityFlag::WindowPastData);
    // A fallback that chose nothing sits on the end marker's slot: no point of the scan.
    const bool max_chosen = peak.MaxFound || peak.MaxIndex != NoChoiceIndex;
    const bool min_chosen = peak.MinFound || peak.MinIndex != NoChoiceIndex;
    if ((max_chosen && !smoothed.Holds(peak.MaxIndex)) ||
        (min_chosen && !smoothed.Holds(peak.MinIndex))) {
        flags.Add(QualityFlag::UnsmoothedPoint);
    }
    if (ReadsAbsurdCurrent(scan, half_width, peak.ViSlots) ||
        ReadsAbsurdCurrent(scan, half_width, peak.VfSlots)) {
        flags.Add(QualityFlag::AbsurdCurrent);
    }
    const Slots& s = scan.SmoothedCurrent;
    if ((max_chosen && OnOpenEdge(s, peak.VfSlots.Walk, peak.MaxIndex, true)) ||
        (min_chosen && OnOpenEdge(s, peak.ViSlots.Walk, peak.MinIndex, false))) {
        flags.Add(QualityFlag::EdgeExtremum);
    }
    return flags;
}

}  // namespace kelmarin
