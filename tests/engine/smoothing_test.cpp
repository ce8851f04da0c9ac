// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/scan_data.h"

namespace kelmarin {
namespace {

// A value no smoothing can produce from the currents below: a slot that still holds it was not
// written.
constexpr double Untouched = -7.5;

// Arrays as the batch leaves them for one scan, except that the smoothed current holds
// `Untouched` everywhere but the end marker, so that skipped slots show.
std::unique_ptr<ScanArrays> ScanWithCurrents(const std::vector<double>& currents) {
    auto scan = std::make_unique<ScanArrays>();
    for (std::size_t i = 0; i < currents.size(); ++i) scan->ScanCurrent[i] = currents[i];
    scan->ScanPointCount = static_cast<int>(currents.size());
    scan->SmoothedCurrent.fill(Untouched);
    scan->SmoothedCurrent[NoChoiceIndex] = EndMarker;
    return scan;
}

struct SmoothCase {
    std::string name;
    int half_width;
    std::vector<double> currents;
    // Expected SmoothedCurrent from slot 0 on; every later slot up to 9998 stays untouched.
    std::vector<double> smoothed;
};

TEST(Smooth, AveragesTheCentredWindowAndLeavesTheTail) {
    const double big = std::ldexp(1.0, 54);  // 1 is lost when added to it
    const std::vector<SmoothCase> cases = {
        {"half-width 0 copies every point", 0, {1.5, -2.25, 3.0}, {1.5, -2.25, 3.0}},
        {"half-width 1, five points", 1, {1, 2, 3, 4, 5}, {1, 2, 3, 4, Untouched}},
        {"half-width 2, seven points",
         2,
         {1, 2, 3, 4, 5, 6, 7},
         {1, 2, 3, 4, 5, Untouched, Untouched}},
        // The head averages slots 0..2i whatever the point count: slot 2 takes in slot 4,
        // past the scan, and the body is empty, so slot 3 is not written.
        {"half-width 3, four points", 3, {1, 2, 3, 4}, {1, 2, 2, Untouched}},
        // Head slot 1 is (3+6+9)/3, body slot 2 is (3+6+9+12+15)/5.
        {"divides by the window size", 2, {3, 6, 9, 12, 15}, {3, 6, 9, Untouched, Untouched}},
        // Slot 1 adds 1 + 2^54 (the 1 is lost) and then -2^54: 0. Any other order, or a running
        // sum that drops slot 0 for slot 2, keeps part of the 1.
        {"adds in ascending order from zero", 1, {1, big, -big, 0}, {1, 0, 0, Untouched}},
        {"no points: the head still averages the cleared slots", 2, {}, {0, 0, Untouched}},
        {"half-width larger than the scan", 4, {2, 4}, {2, 2, 6.0 / 5, 6.0 / 7, Untouched}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scan = ScanWithCurrents(c.currents);
        Smooth(*scan, c.half_width);
        for (int i = 0; i < NoChoiceIndex; ++i) {
            const double expected =
                i < static_cast<int>(c.smoothed.size()) ? c.smoothed[i] : Untouched;
            if (scan->SmoothedCurrent[i] != expected) {
                ADD_FAILURE() << "slot " << i << ": " << scan->SmoothedCurrent[i] << ", expected "
                              << expected;
                break;
            }
        }
        EXPECT_EQ(scan->SmoothedCurrent[NoChoiceIndex], EndMarker);
        EXPECT_EQ(scan->ScanPointCount, static_cast<int>(c.currents.size()));
    }
}

// A full scan whose current is its index: every centred or head window of it averages to the
// index of its centre, exactly.
std::unique_ptr<ScanArrays> FullRisingScan() {
    std::vector<double> currents(MaxScanPoints);
    for (int i = 0; i < MaxScanPoints; ++i) currents[i] = i;
    return ScanWithCurrents(currents);
}

TEST(Smooth, HalfWidthZeroOnAFullScanOverwritesTheEndMarker) {
    auto scan = FullRisingScan();
    Smooth(*scan, 0);
    EXPECT_EQ(scan->SmoothedCurrent[0], 0.0);
    EXPECT_EQ(scan->SmoothedCurrent[5000], 5000.0);
    EXPECT_EQ(scan->SmoothedCurrent[NoChoiceIndex], 9999.0);
}

struct WideCase {
    std::string name;
    int half_width;
    int last_computed;  // slots 0..last_computed hold their index, later ones stay untouched
};

TEST(Smooth, WideHalfWidthsStayInsideTheArrays) {
    const std::vector<WideCase> cases = {
        {"one short of half the arrays: head, then a two-slot body", 4999, 5000},
        {"half the arrays: the head fills 0..4999, the body is empty", 5000, 4999},
        {"6000: the head stops at slot 4999", 6000, 4999},
        {"INT_MAX / 2", INT_MAX / 2, 4999},
        {"INT_MAX", INT_MAX, 4999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scan = FullRisingScan();
        Smooth(*scan, c.half_width);
        for (int i = 0; i <= c.last_computed; ++i) {
            if (scan->SmoothedCurrent[i] != i) {
                ADD_FAILURE() << "slot " << i << ": " << scan->SmoothedCurrent[i];
                break;
            }
        }
        for (int i = c.last_computed + 1; i < NoChoiceIndex; ++i) {
            if (scan->SmoothedCurrent[i] != Untouched) {
                ADD_FAILURE() << "slot " << i << " written: " << scan->SmoothedCurrent[i];
                break;
            }
        }
        EXPECT_EQ(scan->SmoothedCurrent[NoChoiceIndex], EndMarker);
        // The currents are only read.
        EXPECT_EQ(scan->ScanCurrent[0], 0.0);
        EXPECT_EQ(scan->ScanCurrent[NoChoiceIndex], 9999.0);
        EXPECT_EQ(scan->ScanPointCount, MaxScanPoints);
    }
}

// Currents where the order of additions shows in the result: large values that swallow small
// ones, on scans whose body length leaves every remainder when taken four slots at a time. Every
// head slot i is the ascending sum of slots 0..2i, every body slot that of its centred window.
TEST(Smooth, EveryWindowIsItsOwnAscendingSum) {
    std::mt19937 random(7);
    const double big = std::ldexp(1.0, 54);
    const std::vector<double> pool = {1.0, -1.0, 3.0, big, -big, 0.5, 2.0 * big, 1e-3};
    const auto mean = [](const std::vector<double>& values, int first, int last) {
        double sum = 0.0;
        for (int j = first; j <= last; ++j) sum += values[j];
        return sum / (last - first + 1);
    };
    for (const int half_width : {0, 1, 2, 3, 9, 50, 1400, 6000}) {
        for (const int count : {101, 102, 103, 104, 3000, MaxScanPoints}) {
            SCOPED_TRACE("half-width " + std::to_string(half_width) + ", " + std::to_string(count) +
                         " points");
            std::vector<double> currents(MaxScanPoints, 0.0);
            for (int i = 0; i < count; ++i) currents[i] = pool[random() % pool.size()];
            auto scan = ScanWithCurrents({currents.begin(), currents.begin() + count});
            Smooth(*scan, half_width);
            const int head_end = std::min(half_width, MaxScanPoints / 2);
            const int body_end = std::max(head_end, count - half_width);
            for (int i = 0; i < body_end; ++i) {
                const double expected = i < half_width
                                            ? mean(currents, 0, 2 * i)
                                            : mean(currents, i - half_width, i + half_width);
                if (scan->SmoothedCurrent[i] != expected) {
                    ADD_FAILURE() << "slot " << i << ": " << scan->SmoothedCurrent[i]
                                  << ", expected " << expected;
                    break;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kelmarin
