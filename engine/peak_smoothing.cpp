// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/peak_smoothing.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "engine/analytes.h"
#include "engine/savitzky_golay.h"
#include "engine/smoothing.h"

namespace kelmarin {
namespace {

// Checks the typed smoothing choice, writes a choice back as text, and fills the curve that a
// measurement reads. ConvertPeakSmoothing reads both Savitzky-Golay numbers through WholeNumber
// and turns down values out of range, while PeakCurve passes them on without checking them again.
// PeakCurve's return value, not the curve's length, says how many leading slots may be read.
std::optional<int> WholeNumber(std::string_view text) {
    text = TrimmedName(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "9x" yields 9 with `end` short of
    // the text's end, and only that comparison rejects it.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace

std::string PeakSmoothingName(const PeakSmoothing& smoothing) {
    switch (smoothing.Kind) {
        case PeakSmoothingKind::Moving:
            return "moving";
        case PeakSmoothingKind::None:
            return "none";
        case PeakSmoothingKind::SavitzkyGolay:
            return "savitzky-golay:" + std::to_string(smoothing.HalfWidth) + ":" +
                   std::to_string(smoothing.Order);
    }
    return "";
}

std::optional<PeakSmoothing> ConvertPeakSmoothing(const PeakSmoothingTexts& texts,
                                                  std::string& problem) {
    const std::string_view method = TrimmedName(texts.Method);
    if (method == "moving") return PeakSmoothing{PeakSmoothingKind::Moving};
    if (method == "none") return PeakSmoothing{PeakSmoothingKind::None};
    if (method != "savitzky-golay") {
        problem = "the peak smoothing is moving, savitzky-golay or none";
        return std::nullopt;
    }
    const std::optional<int> half = WholeNumber(texts.HalfWidthText);
    const std::optional<int> order = WholeNumber(texts.OrderText);
    // Tested before the order, whose limit dereferences `half`. The message spells out the upper
    // limit, so it must change along with MaxScanPoints.
    if (!half || *half < 1 || *half > MaxScanPoints / 2) {
        problem = "the Savitzky-Golay half-width is a whole number from 1 to 5000";
        return std::nullopt;
    }
    // A polynomial of order n has n + 1 coefficients and needs as many points: half-width 9 gives
    // 19 points, so order 18 is the highest accepted.
    if (!order || *order < 0 || *order > 2 * *half) {
        problem = "the Savitzky-Golay order is a whole number from 0 to twice the half-width";
        return std::nullopt;
    }
    return PeakSmoothing{PeakSmoothingKind::SavitzkyGolay, *half, *order};
}

int PeakCurve(const ScanArrays& scan, int half_width, const PeakSmoothing& smoothing,
              std::vector<double>& curve) {
    const int count = scan.ScanPointCount;
    // Resizes a reused vector to this scan, leaving no values from a longer one.
    curve.assign(static_cast<std::size_t>(count), 0.0);
    switch (smoothing.Kind) {
        case PeakSmoothingKind::Moving: {
            std::copy_n(scan.SmoothedCurrent.begin(), count, curve.begin());
            const FullySmoothedSlots full = FullySmoothed(count, half_width);
            return full.End > full.First ? full.End : 0;
        }
        case PeakSmoothingKind::None:
            std::copy_n(scan.ScanCurrent.begin(), count, curve.begin());
            return count;
        case PeakSmoothingKind::SavitzkyGolay:
            // Starts from the current as read, not SmoothedCurrent, so the two smoothings never
            // stack.
            return SavitzkyGolay(
                       std::span(scan.ScanCurrent.data(), static_cast<std::size_t>(count)),
                       smoothing.HalfWidth, smoothing.Order, curve)
                       ? count
                       : 0;
    }
    return 0;
}

}  // namespace kelmarin
