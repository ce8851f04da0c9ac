// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_data.h"

#include <algorithm>

namespace kelmarin {

void ScanArrays::ClearForNextFile() {
    ScanPotential.fill(0.0);
    ScanCurrent.fill(0.0);
    std::fill(SmoothedCurrent.begin(), SmoothedCurrent.begin() + NoChoiceIndex, 0.0);
}

}  // namespace kelmarin
