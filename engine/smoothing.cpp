// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/smoothing.h"

#include <algorithm>
#include <cassert>

namespace kelmarin {
namespace {

// Each sum adds the points in ascending order from zero: that order decides the last bit.
double MeanOf(const std::array<double, MaxScanPoints>& values, int first, int last) {
    double sum = 0.0;
    for (int j = first; j <= last; ++j) sum += values[j];
    return sum / static_cast<double>(last - first + 1);
}

// The centred means of slots [first, last). Neighbouring windows are summed side by side, a
// lane each: every sum still adds its own points in ascending order, but the lanes' additions
// overlap in the processor (and the compiler may pack them into vector registers) instead of
// each waiting on the one before.
void CentredMeans(const std::array<double, MaxScanPoints>& values, int half_width, int first,
                  int last, std::array<double, MaxScanPoints>& means) {
    constexpr int Lanes = 4;
    const int width = 2 * half_width + 1;
    const double divisor = static_cast<double>(width);
    int i = first;
    for (; i + Lanes <= last; i += Lanes) {
        const double* window = values.data() + (i - half_width);
        double sums[Lanes] = {};
        for (int j = 0; j < width; ++j) {
            for (int lane = 0; lane < Lanes; ++lane) sums[lane] += window[j + lane];
        }
        for (int lane = 0; lane < Lanes; ++lane) means[i + lane] = sums[lane] / divisor;
    }
    for (; i < last; ++i) means[i] = MeanOf(values, i - half_width, i + half_width);
}

// The head's window for slot i reaches slot 2i, so it stops where that would pass the arrays.
int HeadEnd(int half_width) {
    return std::min(half_width, MaxScanPoints / 2);
}

}  // namespace

FullySmoothedSlots FullySmoothed(int count, int half_width) {
    // count - half_width cannot overflow: neither is negative.
    return {half_width, count - half_width};
}

int SmoothedExtent(int count, int half_width) {
    return std::max(count, HeadEnd(half_width));
}

void Smooth(ScanArrays& scan, int half_width) {
    assert(half_width >= 0);
    const int count = scan.ScanPointCount;
    // Each head window adds slots 0..2i in ascending order from zero, which is where the previous
    // window's sum left off: one running sum gives every head mean with the same additions.
    const int head_end = HeadEnd(half_width);
    double head_sum = 0.0;
    for (int i = 0; i < head_end; ++i) {
        if (i > 0) head_sum += scan.ScanCurrent[2 * i - 1];
        head_sum += scan.ScanCurrent[2 * i];
        scan.SmoothedCurrent[i] = head_sum / static_cast<double>(2 * i + 1);
    }
    if (half_width < count - half_width) {
        CentredMeans(scan.ScanCurrent, half_width, half_width, count - half_width,
                     scan.SmoothedCurrent);
    }
}

}  // namespace kelmarin
