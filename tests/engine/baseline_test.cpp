// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/analytes.h"
#include "engine/baseline.h"
#include "engine/baseline_peak.h"
#include "engine/savitzky_golay.h"

namespace kelmarin {
namespace {

using Curve = std::function<double(double)>;

struct Window {
    std::vector<double> potential;
    std::vector<double> current;
};

// Points from `from` to `to` in steps of 1 mV, the current `curve` gives.
Window Sampled(double from, double to, const Curve& curve) {
    Window window;
    for (double e = from; e <= to + 1e-12; e += 0.001) {
        window.potential.push_back(e);
        window.current.push_back(curve(e));
    }
    return window;
}

// Each method through windows either side of a gap, on the background it models exactly: the
// fitted baseline gives that background everywhere between and beyond the windows.
TEST(FitBaseline, EachMethodRecoversTheBackgroundItModels) {
    struct Case {
        const char* name;
        BaselineMethod method;
        Curve background;
    };
    const std::vector<Case> cases = {
        {"tangent on a line", BaselineMethod::Tangent, [](double e) { return 3.0 - 2.0 * e; }},
        {"linear", BaselineMethod::Linear, [](double e) { return 1.5 + 40.0 * e; }},
        {"quadratic", BaselineMethod::Quadratic,
         [](double e) { return 2.0 - 5.0 * e + 30.0 * e * e; }},
        {"cubic", BaselineMethod::Cubic,
         [](double e) { return 1.0 + 2.0 * e - 8.0 * e * e + 12.0 * e * e * e; }},
        {"exponential, rising", BaselineMethod::Exponential,
         [](double e) { return 2.0 + 3.0 * e + 0.5 * std::exp(8.0 * e); }},
        {"exponential, falling", BaselineMethod::Exponential,
         [](double e) { return 1.0 - 1.0 * e + 20.0 * std::exp(-4.0 * e); }},
        {"exponential, nearly a quadratic", BaselineMethod::Exponential,
         [](double e) { return 2.0 + 3.0 * e + 40.0 * std::exp(-0.3 * e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Window lower = Sampled(0.20, 0.40, c.background);
        const Window upper = Sampled(0.80, 1.00, c.background);
        const auto model = FitBaseline(c.method, {lower.potential, lower.current},
                                       {upper.potential, upper.current});
        ASSERT_TRUE(model.has_value());
        for (double e : {0.2, 0.5, 0.6, 0.75, 1.0}) {
            const double expected = c.background(e);
            EXPECT_NEAR(model->At(e), expected, 1e-7 * std::max(1.0, std::abs(expected))) << e;
        }
    }
}

// The tangent rests on the lowest points either side, not on a mean: a curve that bulges down in
// each window touches the line once in each, and lies above it everywhere.
TEST(FitBaseline, TangentTouchesFromBelow) {
    const Curve bowl = [](double e) {
        const double left = e - 0.3;
        const double right = e - 0.9;
        return e < 0.6 ? 5.0 + 100.0 * left * left : 7.0 + 100.0 * right * right;
    };
    const Window lower = Sampled(0.20, 0.40, bowl);
    const Window upper = Sampled(0.80, 1.00, bowl);
    const auto model = FitBaseline(BaselineMethod::Tangent, {lower.potential, lower.current},
                                   {upper.potential, upper.current});
    ASSERT_TRUE(model.has_value());
    // The common tangent of the two parabolas: slope 20/6 ... worked out by hand below.
    // y = 5 + 100 (e - 0.3)^2 and y = 7 + 100 (e - 0.9)^2 share a tangent of slope s touching at
    // e1 = 0.3 + s/200 and e2 = 0.9 + s/200, with s (e2 - e1) = y2 - y1, so 0.6 s = 2: s = 10/3.
    const double s = 10.0 / 3.0;
    const double e1 = 0.3 + s / 200.0;
    const double y1 = bowl(e1);
    for (double e : {0.25, 0.5, 0.9}) EXPECT_NEAR(model->At(e), y1 + s * (e - e1), 2e-3) << e;
    for (const Window* window : {&lower, &upper}) {
        for (std::size_t i = 0; i < window->potential.size(); ++i)
            EXPECT_GE(window->current[i], model->At(window->potential[i]) - 1e-9);
    }
}

TEST(FitBaseline, TooFewPointsGiveNoBaseline) {
    struct Case {
        BaselineMethod method;
        std::size_t lower_points;
        std::size_t upper_points;
        bool fitted;
    };
    const std::vector<Case> cases = {
        {BaselineMethod::Tangent, 1, 1, true},      {BaselineMethod::Tangent, 0, 5, false},
        {BaselineMethod::Linear, 1, 1, true},       {BaselineMethod::Linear, 5, 0, false},
        {BaselineMethod::Quadratic, 2, 2, true},    {BaselineMethod::Quadratic, 1, 5, false},
        {BaselineMethod::Cubic, 2, 2, true},        {BaselineMethod::Cubic, 5, 1, false},
        {BaselineMethod::Exponential, 1, 9, false},
    };
    const Curve line = [](double e) { return 1.0 + e; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(BaselineMethodName(c.method)) + " " +
                     std::to_string(c.lower_points) + "/" + std::to_string(c.upper_points));
        Window lower = Sampled(0.2, 0.3, line);
        Window upper = Sampled(0.8, 0.9, line);
        lower.potential.resize(c.lower_points);
        lower.current.resize(c.lower_points);
        upper.potential.resize(c.upper_points);
        upper.current.resize(c.upper_points);
        EXPECT_EQ(FitBaseline(c.method, {lower.potential, lower.current},
                              {upper.potential, upper.current})
                      .has_value(),
                  c.fitted);
    }
}

// A scan of 1 mV steps from 0 to 1.2 V with a triangle of height 10 nA and half-base 50 mV at
// 0.6 V on a sloping line: every quantity has a closed form, and trapezoids integrate a
// piecewise-linear peak exactly.
std::unique_ptr<ScanArrays> TriangleScan(double noise_amplitude) {
    auto scan = std::make_unique<ScanArrays>();
    scan->ScanPointCount = 1201;
    for (int i = 0; i < scan->ScanPointCount; ++i) {
        const double e = i * 0.001;
        const double triangle = std::max(0.0, 10.0 * (1.0 - std::abs(e - 0.6) / 0.05));
        // Alternating signs: the raw current's noise, which the smoothed curve does not carry.
        const double noise = (i % 2 == 0 ? 1.0 : -1.0) * noise_amplitude;
        scan->ScanPotential[i] = e;
        scan->ScanCurrent[i] = 2.0 + 5.0 * e + triangle + noise;
        scan->SmoothedCurrent[i] = 2.0 + 5.0 * e + triangle;
    }
    return scan;
}

TEST(MeasureBaselinePeak, ATriangleOnALineHasItsClosedForms) {
    const auto scan = TriangleScan(0.5);
    const BaselineSetting setting{BaselineMethod::Linear, {0.2f, 0.4f}, {0.8f, 1.0f}};
    const BaselinePeak peak = MeasureBaselinePeak(
        *scan, std::span<const double>(scan->SmoothedCurrent.data(), 1201), setting);
    ASSERT_TRUE(peak.Model.has_value());
    EXPECT_NEAR(*peak.Potential, 0.6, 1e-12);
    EXPECT_NEAR(*peak.Height, 10.0, 1e-9);
    EXPECT_NEAR(*peak.Area, 10.0 * 0.05, 1e-9);
    // Half the height is reached 25 mV either side.
    EXPECT_NEAR(*peak.Width, 0.05, 1e-9);
    // The raw current is the line +/- 0.5 in every window point.
    EXPECT_NEAR(*peak.Noise, 0.5, 1e-9);
    EXPECT_NEAR(*peak.SignalToNoise, 20.0, 1e-7);
    EXPECT_FALSE(peak.EdgePeak);
}

TEST(MeasureBaselinePeak, WhatCannotBeMeasuredIsSaid) {
    struct Case {
        const char* name;
        BaselineSetting setting;
        bool fitted;
        bool edge;
        bool width;
    };
    const std::vector<Case> cases = {
        // Its half height is found beyond the region, in the window: the width is measured.
        {"the peak rises beyond the region's end",
         {BaselineMethod::Linear, {0.2f, 0.4f}, {0.6f, 0.8f}},
         true,
         true,
         true},
        {"a window past the scan's end",
         {BaselineMethod::Linear, {0.2f, 0.4f}, {1.3f, 1.5f}},
         false,
         false,
         false},
        {"no point between the windows",
         {BaselineMethod::Linear, {0.2f, 0.4f}, {0.4004f, 0.5f}},
         false,
         false,
         false},
    };
    const auto scan = TriangleScan(0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BaselinePeak peak = MeasureBaselinePeak(
            *scan, std::span<const double>(scan->SmoothedCurrent.data(), 1201), c.setting);
        EXPECT_EQ(peak.Model.has_value(), c.fitted);
        EXPECT_EQ(peak.Height.has_value(), c.fitted);
        EXPECT_EQ(peak.EdgePeak, c.edge);
        EXPECT_EQ(peak.Width.has_value(), c.width);
    }
}

// Only the slots the curve covers are read: a curve cut short of the upper window fits nothing.
TEST(MeasureBaselinePeak, ReadsOnlyTheUsableSlots) {
    const auto scan = TriangleScan(0.0);
    const BaselineSetting setting{BaselineMethod::Linear, {0.2f, 0.4f}, {0.8f, 1.0f}};
    EXPECT_FALSE(MeasureBaselinePeak(
                     *scan, std::span<const double>(scan->SmoothedCurrent.data(), 790), setting)
                     .Model.has_value());
}

// A polynomial of the smoothing's order or lower comes through unchanged, ends included; the
// classic five-point quadratic weights (-3, 12, 17, 12, -3) / 35 in the middle.
TEST(SavitzkyGolay, KeepsPolynomialsAndHasTheClassicWeights) {
    std::vector<double> cubic(40);
    for (std::size_t i = 0; i < cubic.size(); ++i) {
        const double x = static_cast<double>(i);
        cubic[i] = 1.0 - 0.5 * x + 0.25 * x * x - 0.01 * x * x * x;
    }
    std::vector<double> smoothed(cubic.size());
    ASSERT_TRUE(SavitzkyGolay(cubic, 4, 3, smoothed));
    for (std::size_t i = 0; i < cubic.size(); ++i) EXPECT_NEAR(smoothed[i], cubic[i], 1e-10) << i;

    std::vector<double> spike(11, 0.0);
    spike[5] = 35.0;
    std::vector<double> response(spike.size());
    ASSERT_TRUE(SavitzkyGolay(spike, 2, 2, response));
    const std::vector<double> weights = {-3.0, 12.0, 17.0, 12.0, -3.0};
    for (std::size_t k = 0; k < weights.size(); ++k)
        EXPECT_NEAR(response[3 + k], weights[k], 1e-12);
}

TEST(SavitzkyGolay, RefusesWhatItCannotFit) {
    std::vector<double> values(9, 1.0);
    std::vector<double> out(9);
    EXPECT_FALSE(SavitzkyGolay(values, 5, 2, out));   // a window longer than the data
    EXPECT_FALSE(SavitzkyGolay(values, 2, 5, out));   // an order the window cannot hold
    EXPECT_FALSE(SavitzkyGolay(values, -1, 0, out));  // a negative half-width
    EXPECT_TRUE(SavitzkyGolay(values, 4, 8, out));    // the whole window, exactly
}

// A baseline the run cannot take is named, and its analyte is measured without it.
TEST(ChooseAnalytes, BaselinesThatCannotServeAreNamed) {
    struct Case {
        BaselineTexts texts;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {{"spline", "", "", "", ""},
         "'HS-': its baseline method 'spline' is not tangent, linear, quadratic, cubic or "
         "exponential; it is measured without a baseline."},
        {{"linear", "0.1", "zero", "", ""},
         "'HS-': its background window potential 'zero' is not a number; it is measured without "
         "a baseline."},
        {{"linear", "0.1", "1e99", "", ""},
         "'HS-': its background window potential '1e99' is not a number; it is measured without "
         "a baseline."},
        {{"linear", "", "", "1.2", "1.1"},
         "'HS-': its right background window ends where it starts; it is measured without a "
         "baseline."},
        {{"cubic", "", "", "0.5", ""},
         "'HS-': its background windows overlap; it is measured without a baseline."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        AnalysisSettings settings;
        settings.OxygenChecked = false;
        settings.OtherPeaks = {{true, "HS-", "0.45", "0.85", {}, c.texts}};
        const AnalyteChoice choice = ChooseAnalytes(settings, ".");
        ASSERT_EQ(choice.Analytes.size(), 1u);
        EXPECT_FALSE(choice.Analytes[0].Baseline.has_value());
        EXPECT_EQ(choice.Problems, std::vector<std::string>{c.problem});
    }
    // Empty window texts take the defaults around Vi and Vf.
    AnalysisSettings settings;
    settings.OtherPeaks = {{true, "HS-", "0.45", "0.85", {}, {"tangent", "", "", "", ""}}};
    const AnalyteChoice choice = ChooseAnalytes(settings, ".");
    ASSERT_EQ(choice.Analytes.size(), 2u);
    ASSERT_TRUE(choice.Analytes[1].Baseline.has_value());
    const BaselineSetting& setting = *choice.Analytes[1].Baseline;
    EXPECT_FLOAT_EQ(setting.Left.From, 0.3f);
    EXPECT_FLOAT_EQ(setting.Left.To, 0.6f);
    EXPECT_FLOAT_EQ(setting.Right.From, 1.0f);
    EXPECT_FLOAT_EQ(setting.Right.To, 1.15f);
    EXPECT_TRUE(choice.Problems.empty());
    EXPECT_TRUE(choice.NeedsPeaksTable());
}

}  // namespace
}  // namespace kelmarin
