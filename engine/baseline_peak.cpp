// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/baseline_peak.h"

#include <cmath>
#include <vector>

namespace kelmarin {
namespace {

// Measures a peak above a background fitted on either side of it. The points of the two windows
// are collected from the curve and a baseline is fitted through them; only if that succeeds is the
// current above it formed, slot by slot. Height, area and position then come from the points
// strictly between the windows, while the noise comes from the windows' own points and the raw
// current. The half width starts at the peak but may reach into the windows.
struct WindowPoints {
    std::vector<double> Potential;
    std::vector<double> Current;
};

WindowPoints PointsIn(const ScanArrays& scan, std::span<const double> curve,
                      const PotentialRange& window) {
    WindowPoints points;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const double potential = scan.ScanPotential[i];
        if (!window.Holds(potential)) continue;
        points.Potential.push_back(potential);
        points.Current.push_back(curve[i]);
    }
    return points;
}

// Refers to the scan and the curve without copying them, so both must outlive it.
class PeakAboveBaseline {
public:
    // The baseline and the current above it are formed once for every point from the lower
    // window's first to the upper window's last.
    PeakAboveBaseline(const ScanArrays& scan, std::span<const double> curve,
                      const BaselineModel& model, const BaselineSetting& setting)
        : scan_(scan), curve_(curve), lower_(setting.Lower()), upper_(setting.Upper()) {
        std::vector<double> potentials;
        for (std::size_t i = 0; i < curve.size(); ++i) {
            if (!InDomain(static_cast<int>(i))) continue;
            domain_.push_back(static_cast<int>(i));
            potentials.push_back(scan.ScanPotential[i]);
        }
        std::vector<double> baseline(potentials.size());
        model.Along(potentials, baseline);
        // Indexed by slot like the curve, so neighbours are found by slot number. The zeros
        // outside the domain are placeholders, which the methods below do not read.
        baseline_.assign(curve.size(), 0.0);
        above_.assign(curve.size(), 0.0);
        for (std::size_t k = 0; k < domain_.size(); ++k) {
            const auto i = static_cast<std::size_t>(domain_[k]);
            baseline_[i] = baseline[k];
            above_[i] = static_cast<double>(static_cast<long double>(curve_[i]) - baseline[k]);
        }
    }

    // The root mean square of the raw current minus the baseline over both windows' points.
    double Noise() const {
        long double sum = 0;
        std::size_t count = 0;
        for (int slot : domain_) {
            // What remains of the domain is the two windows. A successful fit needs a point in
            // each, so the count is not zero.
            if (InRegion(slot)) continue;
            const long double r = static_cast<long double>(scan_.ScanCurrent[slot]) -
                                  baseline_[static_cast<std::size_t>(slot)];
            sum += r * r;
            ++count;
        }
        return static_cast<double>(std::sqrt(sum / static_cast<long double>(count)));
    }

    void Measure(BaselinePeak& peak) const {
        int first = -1;
        int last = -1;
        int top = -1;
        long double area = 0;
        for (int i : domain_) {
            if (!InRegion(i)) continue;
            if (first < 0) first = i;
            last = i;
            // The strict comparison keeps the earliest slot when several share the greatest
            // height.
            if (top < 0 || Above(i) > Above(top)) top = i;
            // A trapezoid is added only where both neighbours lie in the region, so the area stops
            // at its outermost points. The step is taken as a magnitude, so a falling scan gives
            // the same sign; current below the baseline subtracts. Heights 2 and 4 nA, 0.005 V
            // apart, add 0.015.
            if (i + 1 < static_cast<int>(curve_.size()) && InRegion(i + 1)) {
                const long double step = std::abs(
                    static_cast<long double>(scan_.ScanPotential[i + 1]) - scan_.ScanPotential[i]);
                area += step * (static_cast<long double>(Above(i)) + Above(i + 1)) / 2;
            }
        }
        // With no point between the windows the height stays unset, which the caller checks.
        if (top < 0) return;
        peak.PeakSlot = top;
        peak.Potential = scan_.ScanPotential[top];
        peak.Height = Above(top);
        peak.Area = static_cast<double>(area);
        // A maximum on the region's first or last point may be only a slope running on into a
        // window. A region of one point is flagged too.
        peak.EdgePeak = top == first || top == last;
        peak.Width = HalfWidth(top, *peak.Height);
    }

private:
    bool InRegion(int slot) const {
        const double potential = scan_.ScanPotential[slot];
        return potential > lower_.To && potential < upper_.From;
    }
    bool InDomain(int slot) const {
        const double potential = scan_.ScanPotential[slot];
        return potential >= lower_.From && potential <= upper_.To;
    }
    double Above(int slot) const { return above_[static_cast<std::size_t>(slot)]; }

    // Where the current, walking from the peak by `step`, first falls below `half`: the potential
    // between the last point at or above it and the first below, interpolated linearly.
    std::optional<double> Crossing(int top, int step, double half) const {
        for (int i = top; i + step >= 0 && i + step < static_cast<int>(curve_.size()); i += step) {
            const int next = i + step;
            // The walk may go through a window but not past its outer edge, where no baseline was
            // formed.
            if (!InDomain(next)) return std::nullopt;
            const double a = Above(i);
            const double b = Above(next);
            if (b >= half) continue;
            // Here a is at or above half and b below it, so the divisor is positive. With a = 6, b
            // = 2 and half = 5 the fraction is 0.25: from 0.60 to 0.61 V the crossing is at 0.6025
            // V.
            const long double fraction = (static_cast<long double>(a) - half) / (a - b);
            return static_cast<double>(
                scan_.ScanPotential[i] +
                fraction *
                    (static_cast<long double>(scan_.ScanPotential[next]) - scan_.ScanPotential[i]));
        }
        return std::nullopt;
    }

    std::optional<double> HalfWidth(int top, double height) const {
        // Half of a height that is not positive is no lower than the peak itself, so the walk
        // would have no valid start.
        if (!(height > 0)) return std::nullopt;
        const std::optional<double> before = Crossing(top, -1, height / 2);
        const std::optional<double> after = Crossing(top, 1, height / 2);
        if (!before || !after) return std::nullopt;
        return static_cast<double>(std::abs(static_cast<long double>(*after) - *before));
    }

    const ScanArrays& scan_;
    std::span<const double> curve_;
    PotentialRange lower_;
    PotentialRange upper_;
    // The slots from the lower window's first to the upper window's last, in the scan's order.
    std::vector<int> domain_;
    std::vector<double> baseline_;
    std::vector<double> above_;
};

}  // namespace

BaselinePeak MeasureBaselinePeak(const ScanArrays& scan, std::span<const double> curve,
                                 const BaselineSetting& setting) {
    BaselinePeak peak;
    peak.Setting = setting;
    // These own the copied points and must stay alive during the fit, which is handed views of
    // them.
    const WindowPoints lower = PointsIn(scan, curve, setting.Lower());
    const WindowPoints upper = PointsIn(scan, curve, setting.Upper());
    peak.Model = FitBaseline(setting.Method, {lower.Potential, lower.Current},
                             {upper.Potential, upper.Current});
    if (!peak.Model) return peak;
    const PeakAboveBaseline above(scan, curve, *peak.Model, setting);
    above.Measure(peak);
    if (!peak.Height) {
        // The fit worked but there was no peak to measure, so the model is dropped: a result
        // carries a model only together with a height.
        peak.Model.reset();
        return peak;
    }
    peak.Noise = above.Noise();
    // Noise is 0 when the baseline meets each window point exactly; the ratio then stays unset
    // instead of dividing by zero.
    if (*peak.Noise > 0) peak.SignalToNoise = *peak.Height / *peak.Noise;
    return peak;
}

}  // namespace kelmarin
