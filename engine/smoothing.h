// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The moving average that smooths a scan's current, and which of its slots hold a mean over the
// full width.

#include "engine/scan_data.h"

namespace kelmarin {

// Centred moving average of ScanCurrent into SmoothedCurrent over +/- half_width points. The
// first half_width slots average the growing window 0..2i; the last half_width points of the
// scan are left as they are. half_width must not be negative.
void Smooth(ScanArrays& scan, int half_width);

// The slots of a scan of `count` points whose smoothed current is the mean of all 2h + 1 points
// around it, h = `half_width` (not negative): from First up to, not including, End. Before them
// lies the head, whose means take fewer points (and which stops at slot 5000 for a half-width
// beyond that); from End on lie the scan's last h slots, which Smooth leaves at zero, and the
// slots past the scan. Empty when the scan holds no more than 2h points.
struct FullySmoothedSlots {
    int First = 0;
    int End = 0;

    bool Holds(int slot) const { return slot >= First && slot < End; }
};
FullySmoothedSlots FullySmoothed(int count, int half_width);

// The slots of SmoothedCurrent from 0 that Smooth may write for a scan of `count` points; it
// writes none beyond them.
int SmoothedExtent(int count, int half_width);

}  // namespace kelmarin
