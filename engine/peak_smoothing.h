// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The current a baseline measurement reads: the run's moving average, a Savitzky-Golay smoothing
// of the scan's current, or the current as read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis_settings.h"
#include "engine/scan_data.h"

namespace kelmarin {

enum class PeakSmoothingKind : std::uint8_t { Moving, SavitzkyGolay, None };

struct PeakSmoothing {
    PeakSmoothingKind Kind = PeakSmoothingKind::Moving;
    // Of a Savitzky-Golay smoothing: the window is 2 HalfWidth + 1 points.
    int HalfWidth = 0;
    int Order = 0;
};

// "moving", "savitzky-golay:9:3" or "none", as the option takes it.
std::string PeakSmoothingName(const PeakSmoothing& smoothing);

// The typed choice converted, or none with `problem` saying why: a method other than the three,
// or a half-width or an order that is not a whole number, a negative one, or an order not below
// the window's points.
std::optional<PeakSmoothing> ConvertPeakSmoothing(const PeakSmoothingTexts& texts,
                                                  std::string& problem);

// The current of the scan's points as `smoothing` gives it, into `curve` (reused), and how many of
// the first slots hold a value the measurement may read: with the moving average over
// `half_width`, those that hold a centred mean (the scan's last half-width are left out); with a
// Savitzky-Golay smoothing, every point, or none when the scan holds fewer than its window.
int PeakCurve(const ScanArrays& scan, int half_width, const PeakSmoothing& smoothing,
              std::vector<double>& curve);

}  // namespace kelmarin
