// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/oxygen_peak.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scan_data.h"

namespace kelmarin {
namespace {

// The settings screen's defaults.
constexpr float DefaultVi = 0.17f;
constexpr float DefaultVf = 0.66f;

TEST(OxygenPeak, WindowBoundsOfTheDefaultSettings) {
    struct BoundCase {
        std::string name;
        float setting;
        double offset;
        double expected;
    };
    const std::vector<BoundCase> cases = {
        {"lower Vi", DefaultVi, -WindowHalfWidth, 0.020000001415610313},
        {"upper Vi", DefaultVi, WindowHalfWidth, 0.3199999928474426},
        {"lower Vf", DefaultVf, -WindowHalfWidth, 0.5100000500679016},
        {"upper Vf", DefaultVf, WindowHalfWidth, 0.8100000023841858},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<double>(WindowBound(c.setting, c.offset)), c.expected);
    }
}

using Shape = std::function<void(ScanArrays&)>;

// The sweep most cases start from: 100 points at 0.00, 0.01, ..., 0.99 V (slot i at i/100)
// with a smoothed current rising in the same small steps, and the end marker in place. With
// the default settings the Vi window holds slots 3..31 (0.03 to 0.31 V) and the Vf window
// slots 52..81 (0.52 to 0.81 V).
std::unique_ptr<ScanArrays> Sweep(const Shape& shape) {
    auto scan = std::make_unique<ScanArrays>();
    for (int i = 0; i < 100; ++i) {
        scan->ScanPotential[i] = i / 100.0;
        scan->SmoothedCurrent[i] = i / 100.0;
    }
    scan->ScanPointCount = 100;
    scan->SmoothedCurrent[NoChoiceIndex] = EndMarker;
    shape(*scan);
    return scan;
}

// Gives slot `slot` the smoothed current `current`.
Shape CurrentAt(int slot, double current) {
    return [slot, current](ScanArrays& scan) { scan.SmoothedCurrent[slot] = current; };
}

// Gives slot `slot` the potential `potential`.
Shape MoveTo(int slot, double potential) {
    return [slot, potential](ScanArrays& scan) { scan.ScanPotential[slot] = potential; };
}

Shape Currents(std::function<double(int)> current) {
    return [current](ScanArrays& scan) {
        for (int i = 0; i < 100; ++i) scan.SmoothedCurrent[i] = current(i);
    };
}

// Applies `tweak` after `base`.
Shape Then(Shape base, Shape tweak) {
    return [base, tweak](ScanArrays& scan) {
        base(scan);
        tweak(scan);
    };
}

// Cuts the sweep to its first `count` points; the slots after them hold zero, as the batch
// leaves them.
Shape EndAfter(int count) {
    return [count](ScanArrays& scan) {
        for (int i = count; i < NoChoiceIndex; ++i) {
            scan.ScanPotential[i] = 0.0;
            scan.SmoothedCurrent[i] = 0.0;
        }
        scan.ScanPointCount = count;
    };
}

// A sweep that fills every slot, 9999 included, with potentials rising in steps of 10 uV
// (0 to 0.09999 V), all below the default Vf window; `current` gives every slot's smoothed
// current.
Shape FullRamp(std::function<double(int)> current) {
    return [current](ScanArrays& scan) {
        for (int i = 0; i < MaxScanPoints; ++i) {
            scan.ScanPotential[i] = i * 1e-5;
            scan.SmoothedCurrent[i] = current(i);
        }
        scan.ScanPointCount = MaxScanPoints;
    };
}

// Arrays of a file without points: every slot zero but the end marker.
void NoPoints(ScanArrays& scan) {
    scan.ScanPotential.fill(0.0);
    scan.SmoothedCurrent.fill(0.0);
    scan.SmoothedCurrent[NoChoiceIndex] = EndMarker;
    scan.ScanPointCount = 0;
}

// Potentials that jump from 0.50 straight to 0.85 V: the Vf window holds no point.
void JumpOverVf(ScanArrays& scan) {
    for (int i = 51; i < 100; ++i) scan.ScanPotential[i] = 0.85 + (i - 51) / 100.0;
}

struct SideCase {
    std::string name;
    Shape shape;
    bool found;
    // Expected current and potential, before their rounding to single precision; not checked
    // when absent.
    std::optional<double> current;
    std::optional<double> potential;
    // Vf for the maximum's cases, Vi for the minimum's.
    float setting;
};

void ExpectSide(const SideCase& c, bool found, float current, float potential) {
    EXPECT_EQ(found, c.found);
    if (c.current) {
        EXPECT_EQ(current, static_cast<float>(*c.current));
    }
    if (c.potential) {
        EXPECT_EQ(potential, static_cast<float>(*c.potential));
    }
}

TEST(OxygenPeak, MaximumInTheVfWindow) {
    const auto negative = Currents([](int i) { return -100 + i / 100.0; });
    // 0 up to slot 89, 30000 at slot 90, then `top`: no falling step before slot 99.
    const auto two_jumps = [](double top) {
        return Currents([top](int i) { return i < 90 ? 0.0 : i == 90 ? 30000.0 : top; });
    };
    const std::vector<SideCase> cases = {
        {"one falling step records its higher point", CurrentAt(60, 5.0), true, 5.0, 0.60,
         DefaultVf},
        {"the highest of several falling steps",
         Then(Then(CurrentAt(55, 7.0), CurrentAt(65, 9.0)), CurrentAt(75, 8.0)), true, 9.0, 0.65,
         DefaultVf},
        {"an equal later step does not replace an exactly representable one",
         Then(CurrentAt(55, 5.0), CurrentAt(65, 5.0)), true, 5.0, 0.55, DefaultVf},
        // 0.7 lies above its single-precision rounding, so the second 0.7 is higher than the
        // stored maximum.
        {"an equal later step above its single rounding replaces the first",
         Then(CurrentAt(55, 0.7), CurrentAt(65, 0.7)), true, 0.7, 0.65, DefaultVf},
        {"negative falling steps: the first one counts, not the start value",
         Then(negative, CurrentAt(60, -2.0)), true, -2.0, 0.60, DefaultVf},
        {"negative falling steps: a later higher one replaces",
         Then(negative, Then(CurrentAt(60, -3.0), CurrentAt(70, -2.0))), true, -2.0, 0.70,
         DefaultVf},
        {"negative falling steps: a later lower one does not",
         Then(negative, Then(CurrentAt(60, -2.0), CurrentAt(70, -3.0))), true, -2.0, 0.60,
         DefaultVf},
        {"a falling step from exactly 0 records its potential", Then(negative, CurrentAt(60, 0.0)),
         true, 0.0, 0.60, DefaultVf},
        {"a falling step at 0.51 V lies outside", CurrentAt(51, 50.0), false, 0.81, 0.81,
         DefaultVf},
        {"a falling step at 0.81 V lies inside", CurrentAt(81, 50.0), true, 50.0, 0.81, DefaultVf},
        {"a falling step at 0.82 V lies outside", CurrentAt(82, 50.0), false, 0.81, 0.81,
         DefaultVf},
        {"a potential equal to the lower bound lies inside",
         Then(CurrentAt(51, 50.0), MoveTo(51, 0.5100000500679016)), true, 50.0, 0.5100000500679016,
         DefaultVf},
        {"a potential equal to the upper bound lies outside",
         Then(CurrentAt(82, 50.0), MoveTo(82, 0.8100000023841858)), false, 0.81, 0.81, DefaultVf},
        {"rising current: the fallback takes the last point of the window", [](ScanArrays&) {},
         false, 0.81, 0.81, DefaultVf},
        // The jump at slot 90 makes the roughness of slots 78 on (whose 22 steps reach it)
        // about 1e10.
        {"the fallback takes the last point whose roughness is below the limit", CurrentAt(90, 1e5),
         false, 0.77, 0.77, DefaultVf},
        // Flat at 0 up to slot 89, then steps of 30000 and 10000: slot 78's steps take in the
        // first (9e8), slot 79's both (exactly 1e9, not below the limit).
        {"a roughness equal to the limit is not below it", two_jumps(40000.0), false, 0.0, 0.78,
         DefaultVf},
        // A second step of 9999.9995 instead: the sum 999999990 rounds to 1e9 in single
        // precision (its neighbours there lie 64 apart), so slot 79 is still not below the limit.
        {"the roughness sum is rounded to single precision after each addition",
         two_jumps(39999.9995), false, 0.0, 0.78, DefaultVf},
        {"a window without points falls back to the end marker", JumpOverVf, false, EndMarker, 0.0,
         DefaultVf},
        // Slots 0..8 at 0.55 to 0.79 V form the window; the fallback starts at slot 10, already
        // at 0.9 V.
        {"a window below slot 10 has no fallback choice",
         [](ScanArrays& scan) {
             for (int i = 0; i < 100; ++i) scan.ScanPotential[i] = i <= 8 ? 0.55 + 0.03 * i : 0.9;
         },
         false, EndMarker, 0.0, DefaultVf},
        // The fallback starts at slot 10 and runs while the potential is below the upper
        // bound, wherever the falling-step walk stopped.
        {"the fallback walks from slot 10 by its own potential test",
         [](ScanArrays& scan) {
             for (int i = 0; i < 100; ++i) {
                 scan.ScanPotential[i] = i <= 8                 ? 0.55 + 0.03 * i
                                         : (i >= 10 && i <= 20) ? 0.6
                                                                : 0.9;
             }
         },
         false, 0.20, 0.6, DefaultVf},
        {"the walk goes on through a potential below the lower bound",
         Then(CurrentAt(60, 50.0), MoveTo(60, 0.1)), true, 50.0, 0.1, DefaultVf},
        // The last point is positive and the zeros after the scan are lower; the walk then
        // runs on through the zeros to the end of the arrays.
        {"a scan that ends inside the window falls at its last point", EndAfter(70), true, 0.69,
         0.69, DefaultVf},
        // Vf 0 puts every potential of the ramp inside the window; the step from slot 9998
        // reads slot 9999, the last one a falling-step test may read.
        {"a walk over the whole arrays tests slot 9998 last",
         FullRamp([](int i) { return i < NoChoiceIndex ? i : EndMarker; }), true, 9998.0,
         9998 * 1e-5, 0.0f},
        // No falling step anywhere, and every roughness is 22.
        {"the maximum's fallback considers slot 9987 last", FullRamp([](int i) { return i; }),
         false, 9987.0, 9987 * 1e-5, 0.0f},
        {"a start search that meets no potential at its bound finds no point",
         FullRamp([](int i) { return i < NoChoiceIndex ? i : EndMarker; }), false, EndMarker,
         9999 * 1e-5, DefaultVf},
        {"a file without points", NoPoints, false, EndMarker, 0.0, DefaultVf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scan = Sweep(c.shape);
        PeakResult result;
        MeasureOxygenPeak(*scan, DefaultVi, c.setting, result);
        ExpectSide(c, result.MaxFound, result.MaxCurrent, result.MaxPotential);
    }
}

TEST(OxygenPeak, MinimumInTheViWindow) {
    const auto high = Currents([](int i) { return 3000.0 + i; });
    const auto above_one = Currents([](int i) { return 1.0 + i / 100.0; });
    // A current of 0 up to slot 19 and 1 from slot 20: no falling step.
    const auto step_up = Currents([](int i) { return i < 20 ? 0.0 : 1.0; });
    const std::vector<SideCase> cases = {
        {"one falling step records its lower point", CurrentAt(20, 5.0), true, 0.21, 0.21, DefaultVi},
        {"landings at or above 1000: the first one counts, not the start value",
         Then(high, Then(CurrentAt(8, 9000.0), CurrentAt(20, 9000.0))), true, 3009.0, 0.09, DefaultVi},
        {"a later lower landing replaces",
         Then(high, Then(Then(CurrentAt(8, 9000.0), CurrentAt(25, 9000.0)),
                         Then(CurrentAt(26, 1500.0), CurrentAt(28, 9000.0)))),
         true, 1500.0, 0.26, DefaultVi},
        {"an equal later landing does not replace an exactly representable one",
         Then(above_one, Then(Then(CurrentAt(5, 5.0), CurrentAt(6, 0.5)), Then(CurrentAt(15, 5.0), CurrentAt(16, 0.5)))),
         true, 0.5, 0.06, DefaultVi},
        // 0.1 lies below its single-precision rounding, so the second 0.1 is lower than the
        // stored minimum.
        {"an equal later landing below its single rounding replaces the first",
         Then(above_one, Then(Then(CurrentAt(5, 5.0), CurrentAt(6, 0.1)), Then(CurrentAt(15, 5.0), CurrentAt(16, 0.1)))),
         true, 0.1, 0.16, DefaultVi},
        {"a falling step at 0.02 V lies outside", CurrentAt(2, 50.0), false, std::nullopt, std::nullopt,
         DefaultVi},
        {"a falling step at 0.03 V lies inside", CurrentAt(3, 50.0), true, 0.04, 0.04, DefaultVi},
        {"a falling step from 0.31 V records its lower point at 0.32 V", CurrentAt(31, 50.0), true, 0.32,
         0.32, DefaultVi},
        {"a falling step at 0.32 V lies outside", CurrentAt(32, 50.0), false, std::nullopt,
         std::nullopt, DefaultVi},
        {"a potential equal to the lower bound lies inside",
         Then(CurrentAt(2, 50.0), MoveTo(2, 0.020000001415610313)), true, 0.03, 0.03, DefaultVi},
        {"a potential equal to the upper bound lies outside",
         Then(CurrentAt(32, 50.0), MoveTo(32, 0.3199999928474426)), false, std::nullopt, std::nullopt,
         DefaultVi},
        {"a flat current has no asymmetry: the fallback chooses nothing",
         Currents([](int) { return 3.0; }), false, EndMarker, 0.0, DefaultVi},
        // Slots 19 and 20 both have an asymmetry of 10 squared; the first one wins.
        {"the fallback takes the first point of largest asymmetry", step_up, false, 0.0, 0.19,
         DefaultVi},
        {"a window without points falls back to the end marker",
         [](ScanArrays& scan) {
             for (int i = 0; i < 100; ++i) scan.ScanPotential[i] = i <= 1 ? 0.0 : 0.5;
         },
         false, EndMarker, 0.0, DefaultVi},
        // Slots 1..6 at 0.05 to 0.30 V form the window; the fallback starts at slot 10, already
        // at 0.9 V. The current is curved, so points of the window would have an asymmetry.
        {"a window below slot 10 has no fallback choice",
         Then(Currents([](int i) { return 1.0 * i * i; }),
              [](ScanArrays& scan) {
                  for (int i = 0; i < 100; ++i) scan.ScanPotential[i] = i <= 6 ? 0.05 * i : 0.9;
              }),
         false, EndMarker, 0.0, DefaultVi},
        {"a scan that ends inside the window falls from its last point to the zero after it",
         Then(above_one, EndAfter(25)), true, 0.0, 0.0, DefaultVi},
        {"a walk over the whole arrays tests slot 9998 last",
         FullRamp([](int i) { return i < NoChoiceIndex ? i : -5.0; }), true, -5.0, 9999 * 1e-5,
         0.0f},
        // A current of i squared: the asymmetry grows with i (R - L = 24200 i), so the last
        // point considered wins.
        {"the minimum's fallback considers slot 9989 last",
         FullRamp([](int i) { return 1.0 * i * i; }), false, 9989.0 * 9989.0, 9989 * 1e-5, 0.0f},
        // Vi 0.5 puts the lower bound (0.35 V) above every potential of the ramp.
        {"a start search that meets no potential at its bound finds no point",
         FullRamp([](int i) { return i < NoChoiceIndex ? i : EndMarker; }), false, EndMarker,
         9999 * 1e-5, 0.5f},
        {"a file without points", NoPoints, false, EndMarker, 0.0, DefaultVi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scan = Sweep(c.shape);
        PeakResult result;
        MeasureOxygenPeak(*scan, c.setting, DefaultVf, result);
        ExpectSide(c, result.MinFound, result.MinCurrent, result.MinPotential);
    }
}

TEST(OxygenPeak, PeakHeightIsMaximumMinusMinimum) {
    struct HeightCase {
        std::string name;
        Shape shape;
        double height;
    };
    const auto integers = Currents([](int i) { return 1.0 * i; });
    const auto two_steps = [](ScanArrays& scan) {
        scan.SmoothedCurrent[60] = 500.0;  // maximum 500
        scan.SmoothedCurrent[20] = 100.0;  // falls to 21
    };
    const std::vector<HeightCase> cases = {
        {"a falling step in each window", Then(integers, two_steps), 479.0},
        {"an empty Vf window", Then(Then(integers, two_steps), JumpOverVf), EndMarker - 21.0},
        {"no choice on either side", NoPoints, 0.0},
        // Falling throughout: the maximum is the first step of the Vf window (948 at 0.52 V),
        // the minimum the last landing of the Vi window (968 at 0.32 V).
        {"a maximum below the minimum", Currents([](int i) { return 1000.0 - i; }), -20.0},
        // The height is formed from the two single-precision results, not from the smoothed
        // doubles (0.7 - 0.1); their difference is exact in double.
        {"the height of the single-precision values",
         Then(CurrentAt(60, 0.7), Then(CurrentAt(20, 5.0), CurrentAt(21, 0.1))),
         static_cast<double>(0.7f) - static_cast<double>(0.1f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scan = Sweep(c.shape);
        PeakResult result;
        const double returned = MeasureOxygenPeak(*scan, DefaultVi, DefaultVf, result);
        EXPECT_EQ(result.PeakHeight, c.height);
        EXPECT_EQ(returned, c.height);
    }
}

std::string SpanText(SlotSpan span) {
    if (span.Empty()) return "none";
    return std::to_string(span.First) + ".." + std::to_string(span.Last);
}

std::string SlotsText(const WindowSlots& slots) {
    return "walk " + SpanText(slots.Walk) + ", steps " + SpanText(slots.StepReads) + ", fallback " +
           SpanText(slots.FallbackReads);
}

// The slots each window's walk went through and the smoothed slots it read, which the flags take
// from the measurement rather than walking the window again.
TEST(OxygenPeak, RecordsTheSlotsEachWindowRead) {
    struct SlotsCase {
        std::string name;
        Shape shape;
        float vi;
        float vf;
        std::string vi_slots;
        std::string vf_slots;
    };
    const std::string nothing = "walk none, steps none, fallback none";
    const std::vector<SlotsCase> cases = {
        // Falling steps in both windows: no fallback runs.
        {"the walks and the slot after each", Then(CurrentAt(60, 5.0), CurrentAt(20, 5.0)),
         DefaultVi, DefaultVf, "walk 3..31, steps 3..32, fallback none",
         "walk 52..81, steps 52..82, fallback none"},
        // The minimum's fallback reads 10 slots either side of each point it tries, the
        // maximum's 10 before and 12 after; neither tries a point below slot 10.
        {"rising current: both fallbacks", [](ScanArrays&) {}, DefaultVi, DefaultVf,
         "walk 3..31, steps 3..32, fallback 0..41", "walk 52..81, steps 52..82, fallback 42..93"},
        {"a scan that ends inside the Vf window: the walk runs on through the zeros",
         Then(CurrentAt(20, 5.0), EndAfter(70)), DefaultVi, DefaultVf,
         "walk 3..31, steps 3..32, fallback none", "walk 52..9998, steps 52..9999, fallback none"},
        {"a window without points: the first slot past the lower bound is past the upper",
         Then(CurrentAt(20, 5.0), JumpOverVf), DefaultVi, DefaultVf,
         "walk 3..31, steps 3..32, fallback none", nothing},
        {"the fallback walks from slot 10 by its own potential test",
         Then(CurrentAt(20, 5.0),
              [](ScanArrays& scan) {
                  for (int i = 0; i < 100; ++i) {
                      scan.ScanPotential[i] = i <= 8                 ? 0.55 + 0.03 * i
                                              : (i >= 10 && i <= 20) ? 0.6
                                                                     : 0.9;
                  }
              }),
         DefaultVi, DefaultVf, nothing, "walk 0..8, steps 0..9, fallback 0..32"},
        {"a start search that meets no potential at its bound",
         FullRamp([](int i) { return i < NoChoiceIndex ? i : EndMarker; }), 0.5f, DefaultVf,
         nothing, nothing},
        {"a walk over the whole arrays", FullRamp([](int i) { return i; }), 0.0f, 0.0f,
         "walk 0..9998, steps 0..9999, fallback 0..9999",
         "walk 0..9998, steps 0..9999, fallback 0..9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scan = Sweep(c.shape);
        PeakResult result;
        MeasureOxygenPeak(*scan, c.vi, c.vf, result);
        EXPECT_EQ(SlotsText(result.ViSlots), c.vi_slots);
        EXPECT_EQ(SlotsText(result.VfSlots), c.vf_slots);
    }
}

TEST(OxygenPeak, EveryMeasurementStartsFromTheResetState) {
    auto scan = Sweep(NoPoints);
    PeakResult result;
    result.MaxFound = result.MinFound = true;
    result.MaxCurrent = result.MinCurrent = 12.5f;
    result.MaxPotential = result.MinPotential = 0.5f;
    result.PeakHeight = 3.0;
    MeasureOxygenPeak(*scan, DefaultVi, DefaultVf, result);
    EXPECT_FALSE(result.MaxFound);
    EXPECT_FALSE(result.MinFound);
    EXPECT_EQ(result.MaxCurrent, 666.0f);
    EXPECT_EQ(result.MinCurrent, 666.0f);
    EXPECT_EQ(result.MaxPotential, 0.0f);
    EXPECT_EQ(result.MinPotential, 0.0f);
    EXPECT_EQ(result.PeakHeight, 0.0);
}

}  // namespace
}  // namespace kelmarin
