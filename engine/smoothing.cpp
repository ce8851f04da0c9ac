#include "smoothing.h"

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

}  // namespace

void Smooth(ScanArrays& scan, int half_width) {
    assert(half_width >= 0);
    const int count = scan.ScanPointCount;
    // The head's window for slot i reaches slot 2i, so it stops where that would pass the arrays.
    const int head_end = std::min(half_width, MaxScanPoints / 2);
    for (int i = 0; i < head_end; ++i) {
        scan.SmoothedCurrent[i] = MeanOf(scan.ScanCurrent, 0, 2 * i);
    }
    for (int i = half_width; i < count - half_width; ++i) {
        scan.SmoothedCurrent[i] = MeanOf(scan.ScanCurrent, i - half_width, i + half_width);
    }
}

}  // namespace kelmarin
