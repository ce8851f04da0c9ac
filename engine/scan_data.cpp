// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_data.h"

#include <algorithm>

namespace kelmarin {

// Zeroes the slots below the clamped extent, and the last potential and current slots whatever the
// extent.
void ScanArrays::ClearBelow(int extent) {
    const auto end = static_cast<std::ptrdiff_t>(std::clamp(extent, 0, MaxScanPoints));
    std::fill(ScanPotential.begin(), ScanPotential.begin() + end, 0.0);
    std::fill(ScanCurrent.begin(), ScanCurrent.begin() + end, 0.0);
    ScanPotential[NoChoiceIndex] = 0.0;
    ScanCurrent[NoChoiceIndex] = 0.0;
    // At full extent, min(10000, 9999) ends this fill after slot 9998.
    std::fill(SmoothedCurrent.begin(),
              SmoothedCurrent.begin() + std::min<std::ptrdiff_t>(end, NoChoiceIndex), 0.0);
}

}  // namespace kelmarin
