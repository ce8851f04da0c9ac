// SPDX-License-Identifier: GPL-3.0-or-later
// The flags of what a measurement read: past the scan's smoothed points, currents no instrument
// records, chosen points that are no full mean or that lie on their window's edge. Each scan is
// built so that where the walks go, and which points they choose, is known by construction.
#include "engine/scan_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analyte_measurement.h"
#include "engine/smoothing.h"

namespace kelmarin {
namespace {

using Current = std::function<double(int)>;

// |i - bottom|: falling steps down to `bottom`, rising after it.
Current Valley(int bottom) {
    return [bottom](int i) { return static_cast<double>(std::abs(i - bottom)); };
}

// A triangle 30 nA high on slot `top`, 6 nA a slot on either side: on a current rising 1 nA a
// slot it falls 5 nA a slot after its top.
double Bump(int top, int i) {
    return std::max(0, 30 - 6 * std::abs(i - top));
}

// The valley at 0.17 V and the bump at 0.66 V of a scan from 0 V: the peak the default Vi and
// Vf measure, both points well inside their windows.
double Clean(int i) {
    return Valley(17)(i) + Bump(66, i);
}

struct FlagCase {
    std::string name;
    // The scan: `count` points at (first + i) / 100 V (as stored) whose currents `current` gives,
    // in nA, smoothed over `half_width`.
    int count = 101;
    int first = 0;
    Current current;
    int half_width = 0;
    float vi = 0.17f;
    float vf = 0.66f;
    std::string flags;
};

QualityFlags FlagsOf(const FlagCase& c) {
    auto scan = std::make_unique<ScanArrays>();
    for (int i = 0; i < c.count; ++i) {
        scan->ScanPotential[i] = (c.first + i) / 100.0;
        scan->ScanCurrent[i] = c.current(i);
    }
    scan->ScanPointCount = c.count;
    // As the reader leaves it before the smoothing.
    scan->SmoothedCurrent[NoChoiceIndex] = EndMarker;
    Smooth(*scan, c.half_width);
    const Analyte oxygen{"O2", c.vi, c.vf, std::nullopt, true, std::nullopt};
    return MeasurementFlags(*scan, c.half_width, oxygen, MeasureAnalyte(*scan, oxygen));
}

void ExpectFlags(const std::vector<FlagCase>& cases) {
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlagCodes(FlagsOf(c)), c.flags);
    }
}

// With the default Vi and Vf on a scan from 0 V, the Vi window walks slots 3..31 and the Vf
// window slots 52..81.
TEST(MeasurementFlags, CleanScansStayUnflagged) {
    ExpectFlags({
        {.name = "a clean scan", .current = Clean, .flags = ""},
        {.name = "a clean scan smoothed over 4", .current = Clean, .half_width = 4, .flags = ""},
        // From 0.10 V, as the instrument's scans start: the Vi window's lower bound (0.02 V) lies
        // before the first point, so its walk starts on slot 0.
        {.name = "a Vi window that begins before the scan's first point",
         .count = 171,
         .first = 10,
         .current = [](int i) { return Valley(7)(i) + Bump(56, i); },
         .half_width = 4,
         .flags = ""},
        // The current before the window is lower: a peak inside the window, on its edge.
        {.name = "a maximum on the Vf window's first slot, lower before it",
         .current = [](int i) { return Valley(17)(i) + Bump(52, i); },
         .flags = ""},
        // The last falling step of the Vi window lands one past it, and the current rises after.
        {.name = "a valley bottom one past the Vi window's last slot",
         .current = [](int i) { return Valley(32)(i) + Bump(66, i); },
         .flags = ""},
    });
}

TEST(MeasurementFlags, WindowPastData) {
    // Vf 0.845: slots 70..99, whose falling-step tests read slot 100, the scan's last.
    const auto bump_at_85 = [](int i) { return Valley(17)(i) + Bump(85, i); };
    ExpectFlags({
        // The walk goes on through the zeros past the scan; the maximum stays the bump's.
        {.name = "a scan cut inside the Vf window",
         .count = 70,
         .current = Clean,
         .flags = "window-past-data"},
        // Smoothed up to slot 66, the bump's top, which falls to the zero of slot 67.
        {.name = "a scan cut inside the Vf window, smoothed over 3",
         .count = 70,
         .current = Clean,
         .half_width = 3,
         .flags = "window-past-data"},
        // Vf 0.955: slots 81..100 and on; the maximum is the last point, falling to the zeros.
        {.name = "a Vf window past the scan's last point",
         .current = Clean,
         .vf = 0.955f,
         .flags = "window-past-data"},
        {.name = "a Vf window past the scan's last point, smoothed over 3",
         .current = Clean,
         .half_width = 3,
         .vf = 0.955f,
         .flags = "window-past-data"},
        {.name = "a window whose last read is the scan's last point",
         .current = bump_at_85,
         .vf = 0.845f,
         .flags = ""},
        // The same read is now the first of the h zeros.
        {.name = "the same window smoothed over 1",
         .current = bump_at_85,
         .half_width = 1,
         .vf = 0.845f,
         .flags = "window-past-data"},
    });
}

TEST(MeasurementFlags, UnsmoothedPoint) {
    // Vi 0.855 and Vf 0.955 on a scan that ends at 0.90 V: the current falls from the scan's
    // last smoothed point to the zero after it, which is the lowest landing of the Vi window.
    const auto ends_in_vi = [](int i) { return 5.0 + Valley(77)(i); };
    ExpectFlags({
        // Vi 0.1: slots 0..25. Smoothed over 4, slot 1 is the mean of slots 0..2 (1 nA) and the
        // lowest landing.
        {.name = "a minimum in the smoothing's head",
         .current = [](int i) { return Valley(2)(i) + Bump(66, i); },
         .half_width = 4,
         .vi = 0.1f,
         .flags = "unsmoothed-point"},
        {.name = "a minimum on the zero past the scan",
         .count = 91,
         .current = ends_in_vi,
         .vi = 0.855f,
         .vf = 0.955f,
         .flags = "window-past-data;unsmoothed-point"},
        {.name = "a minimum on the first of the h zeros",
         .count = 91,
         .current = ends_in_vi,
         .half_width = 2,
         .vi = 0.855f,
         .vf = 0.955f,
         .flags = "window-past-data;unsmoothed-point"},
    });
}

TEST(MeasurementFlags, AbsurdCurrent) {
    // A current, in nA, of `value` on slots first..last of the clean scan.
    const auto block = [](int first, int last, double value) -> Current {
        return [=](int i) { return i >= first && i <= last ? value : Clean(i); };
    };
    // -3e38 A: a double still, far beyond any instrument.
    constexpr double Huge = -3e47;
    ExpectFlags({
        // The falling step into the block is lower than the bump's top: the value stays.
        {.name = "a block of -3e38 A inside the Vf window",
         .current = block(60, 62, Huge),
         .flags = "absurd-current"},
        // Smoothed over 3, the Vf window's reads (52..82) take in the points 49..85.
        {.name = "-3e38 A on the last point the smoothing brings into the Vf window",
         .current = block(85, 85, Huge),
         .half_width = 3,
         .flags = "absurd-current"},
        {.name = "-3e38 A on the point after it",
         .current = block(86, 86, Huge),
         .half_width = 3,
         .flags = ""},
        {.name = "a current of 1 A", .current = block(60, 60, 1e9), .flags = "absurd-current"},
        {.name = "a current that is not a number",
         .current = block(60, 60, std::numeric_limits<double>::quiet_NaN()),
         .flags = "absurd-current"},
    });
}

TEST(MeasurementFlags, EdgeExtremum) {
    ExpectFlags({
        // No falling step: the fallback takes the window's last point, and the current goes on
        // rising after it.
        {.name = "a maximum rising through the Vf window's end",
         .current = Valley(17),
         .flags = "vf-no-step;edge-extremum"},
        // A peak at 0.45 V: the current falls through the whole Vf window.
        {.name = "a maximum falling from the Vf window's first slot",
         .current = [](int i) { return i < 35 ? Valley(17)(i) : 200.0 - 2 * std::abs(i - 45); },
         .flags = "edge-extremum"},
        // Falling through the Vi window and on: the lowest landing is one past its last slot.
        {.name = "a shoulder whose minimum is the Vi window's last point",
         .current = [](int i) { return i < 40 ? 100.0 - 2 * i : i - 20.0 + Bump(66, i); },
         .flags = "edge-extremum"},
        // Vi 0.305: slots 16..45. Flat up to slot 16 and rising after it: no falling step, and
        // the fallback's largest asymmetry is on slot 16, with the flat current before it.
        {.name = "a minimum on the Vi window's first slot, as low before it",
         .current = [](int i) { return std::max(0, i - 16) + Bump(66, i); },
         .vi = 0.305f,
         .flags = "vi-no-step;edge-extremum"},
        // From 0.10 V with Vf 0.155 (slots 0..20) and Vi 0.105 (slots 0..15): the current falls
        // from the scan's first point, which has nothing before it.
        {.name = "a maximum on the scan's first point",
         .first = 10,
         .current = Valley(10),
         .vi = 0.105f,
         .vf = 0.155f,
         .flags = "edge-extremum"},
        {.name = "a maximum on the scan's first point, smoothed over 2",
         .first = 10,
         .current = Valley(10),
         .half_width = 2,
         .vi = 0.105f,
         .vf = 0.155f,
         .flags = "unsmoothed-point;edge-extremum"},
    });
}

}  // namespace
}  // namespace kelmarin
