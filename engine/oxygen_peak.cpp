// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/oxygen_peak.h"

#include <algorithm>
#include <optional>

#include "engine/extended_math.h"

namespace kelmarin {
namespace {

using Samples = std::array<double, MaxScanPoints>;

constexpr int Neighbourhood = 10;
constexpr float RoughnessLimit = 1e9f;
// Last slots whose reads stay inside the arrays: the falling-step test reads i + 1, the maximum's
// roughness i + 12 and the minimum's asymmetry i + 10.
constexpr int LastStepIndex = MaxScanPoints - 2;
constexpr int LastRoughnessIndex = MaxScanPoints - 1 - (Neighbourhood + 2);
constexpr int LastAsymmetryIndex = MaxScanPoints - 1 - Neighbourhood;

struct Window {
    std::optional<int> start;  // first slot at or above the lower bound, if any
    float upper = 0.0f;

    bool Holds(const Samples& potential, int i) const {
        return potential[i] < static_cast<double>(upper);
    }
};

Window FindWindow(const Samples& potential, float centre) {
    Window window;
    window.upper = WindowBound(centre, WindowHalfWidth);
    const double lower = WindowBound(centre, -WindowHalfWidth);
    const auto found =
        std::find_if(potential.begin(), potential.end(), [lower](double p) { return p >= lower; });
    if (found != potential.end()) window.start = static_cast<int>(found - potential.begin());
    return window;
}

// The falling-step search went through the slots from `first` up to, not including, `end`, and
// read the one after each.
void NoteWalk(int first, int end, WindowSlots& slots) {
    slots.Walk = {first, end - 1};
    if (end > first) slots.StepReads = {first, end};
}

// The fallback tried the points from `first` up to, not including, `end`, and read `below` and
// `above` slots around each.
void NoteFallback(int first, int end, int below, int above, WindowSlots& slots) {
    if (end > first) slots.FallbackReads = {first - below, end - 1 + above};
}

// 22 squared steps between consecutive points from i - 10 to i + 12, summed in single precision.
float Roughness(const Samples& s, int i) {
    float sum = 0.0f;
    for (int j = i - Neighbourhood; j <= i + Neighbourhood + 1; ++j) {
        const long double term = Square(Difference(s[j], s[j + 1]));
        sum = static_cast<float>(static_cast<long double>(sum) + term);
    }
    return sum;
}

// How unequal the squared distances to the 10 points on each side of i are.
float Asymmetry(const Samples& s, int i) {
    double left = 0.0;
    double right = 0.0;
    for (int k = 1; k <= Neighbourhood; ++k) {
        left += Square(Difference(s[i - k], s[i]));
        right += Square(Difference(s[i + k], s[i]));
    }
    return static_cast<float>(Square(Difference(right, left)));
}

void FindMaximum(const ScanArrays& scan, const Window& window, PeakResult& result) {
    const Samples& s = scan.SmoothedCurrent;
    const Samples& p = scan.ScanPotential;
    if (!window.start) return;
    int i = *window.start;
    for (; i <= LastStepIndex && window.Holds(p, i); ++i) {
        if (!(s[i] > s[i + 1])) continue;
        // The first falling step always counts; later ones only when higher.
        if (!result.MaxFound || s[i] > static_cast<double>(result.MaxCurrent)) {
            result.MaxCurrent = static_cast<float>(s[i]);
            result.MaxPotential = static_cast<float>(p[i]);
            result.MaxIndex = i;
        }
        result.MaxFound = true;
    }
    NoteWalk(*window.start, i, result.VfSlots);
}

// Without a falling step: the last point of the window whose roughness is below the limit.
void FallBackToSmoothMaximum(const ScanArrays& scan, const Window& window, PeakResult& result) {
    int chosen = NoChoiceIndex;
    if (window.start) {
        const int first = std::max(*window.start, Neighbourhood);
        int i = first;
        for (; i <= LastRoughnessIndex && window.Holds(scan.ScanPotential, i); ++i) {
            if (Roughness(scan.SmoothedCurrent, i) < RoughnessLimit) chosen = i;
        }
        NoteFallback(first, i, Neighbourhood, Neighbourhood + 2, result.VfSlots);
    }
    result.MaxCurrent = static_cast<float>(scan.SmoothedCurrent[chosen]);
    result.MaxPotential = static_cast<float>(scan.ScanPotential[chosen]);
    result.MaxIndex = chosen;
}

void FindMinimum(const ScanArrays& scan, const Window& window, PeakResult& result) {
    const Samples& s = scan.SmoothedCurrent;
    const Samples& p = scan.ScanPotential;
    if (!window.start) return;
    int i = *window.start;
    for (; i <= LastStepIndex && window.Holds(p, i); ++i) {
        if (!(s[i] > s[i + 1])) continue;
        // The first falling step always counts; later ones only when lower.
        if (!result.MinFound || s[i + 1] < static_cast<double>(result.MinCurrent)) {
            result.MinCurrent = static_cast<float>(s[i + 1]);
            result.MinPotential = static_cast<float>(p[i + 1]);
            result.MinIndex = i + 1;
        }
        result.MinFound = true;
    }
    NoteWalk(*window.start, i, result.ViSlots);
}

// Without a falling step: the first point with the largest asymmetry above zero.
void FallBackToAsymmetricMinimum(const ScanArrays& scan, const Window& window, PeakResult& result) {
    int chosen = NoChoiceIndex;
    if (window.start) {
        float best = 0.0f;
        const int first = std::max(*window.start, Neighbourhood);
        int i = first;
        for (; i <= LastAsymmetryIndex && window.Holds(scan.ScanPotential, i); ++i) {
            const float asymmetry = Asymmetry(scan.SmoothedCurrent, i);
            if (asymmetry > best) {
                best = asymmetry;
                chosen = i;
            }
        }
        NoteFallback(first, i, Neighbourhood, Neighbourhood, result.ViSlots);
    }
    result.MinCurrent = static_cast<float>(scan.SmoothedCurrent[chosen]);
    result.MinPotential = static_cast<float>(scan.ScanPotential[chosen]);
    result.MinIndex = chosen;
}

}  // namespace

float WindowBound(float setting, double offset) {
    return static_cast<float>(static_cast<long double>(setting) + static_cast<long double>(offset));
}

double MeasurePeak(const ScanArrays& scan, float vi, float vf, PeakResult& result) {
    result = PeakResult{};
    const Window vf_window = FindWindow(scan.ScanPotential, vf);
    FindMaximum(scan, vf_window, result);
    if (!result.MaxFound) FallBackToSmoothMaximum(scan, vf_window, result);

    const Window vi_window = FindWindow(scan.ScanPotential, vi);
    FindMinimum(scan, vi_window, result);
    if (!result.MinFound) FallBackToAsymmetricMinimum(scan, vi_window, result);

    result.PeakHeight = static_cast<double>(static_cast<long double>(result.MaxCurrent) -
                                            static_cast<long double>(result.MinCurrent));
    return result.PeakHeight;
}

}  // namespace kelmarin
