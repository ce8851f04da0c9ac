// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/scan_data.h"

namespace kelmarin {

// Centred moving average of ScanCurrent into SmoothedCurrent over +/- half_width points. The
// first half_width slots average the growing window 0..2i; the last half_width points of the
// scan are left as they are. half_width must not be negative.
void Smooth(ScanArrays& scan, int half_width);

// The slots of SmoothedCurrent from 0 that Smooth may write for a scan of `count` points; it
// writes none beyond them.
int SmoothedExtent(int count, int half_width);

}  // namespace kelmarin
