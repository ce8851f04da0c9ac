// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The baselines a peak is measured above: the methods, the background windows either side of the
// peak, and the line or curve each method fits through the current in them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kelmarin {

enum class BaselineMethod : std::uint8_t { Tangent, Linear, Quadratic, Cubic, Exponential };

inline constexpr std::array<BaselineMethod, 5> BaselineMethods{
    BaselineMethod::Tangent, BaselineMethod::Linear, BaselineMethod::Quadratic,
    BaselineMethod::Cubic, BaselineMethod::Exponential};

// "tangent", "linear", "quadratic", "cubic", "exponential": how tables and options name them.
std::string_view BaselineMethodName(BaselineMethod method);
std::optional<BaselineMethod> BaselineMethodNamed(std::string_view name);

// The points each background window must hold for the method's fit to be determined: a tangent
// and a line touch or pass through one point either side; a quadratic, a cubic and the
// exponential (four parameters) need two.
int PointsPerWindow(BaselineMethod method);

// Potentials from From to To, both included, in volts as Vi and Vf are typed.
struct PotentialRange {
    float From = 0.0f;
    float To = 0.0f;

    bool Holds(double potential) const { return potential >= From && potential <= To; }
};

// How an analyte's peak is measured above a baseline: the method and the two background windows,
// which never overlap. The peak region lies between them.
struct BaselineSetting {
    BaselineMethod Method = BaselineMethod::Linear;
    PotentialRange Left;
    PotentialRange Right;

    const PotentialRange& Lower() const { return Left.From <= Right.From ? Left : Right; }
    const PotentialRange& Upper() const { return Left.From <= Right.From ? Right : Left; }
};

// The default windows: left is the Vi window (Vi +/- 0.15 V), right runs from Vf + 0.15 V to
// Vf + 0.30 V, each bound rounded to single precision as the Vi and Vf windows' are.
PotentialRange DefaultLeftWindow(float vi);
PotentialRange DefaultRightWindow(float vf);

// A fitted baseline. Potentials enter as x = (E - Origin) / Scale, 0 to 1 across the background
// windows, which keeps the fits well conditioned whatever the potentials: a polynomial (a tangent
// is one of degree 1) is sum Coefficients[i] x^i; the exponential is
// Coefficients[0] + Coefficients[1] x + Coefficients[2] g(Rate, x), with
// g(k, x) = (exp(k x) - 1 - k x) / (exp(k) - 1 - k), which is x^2 at k = 0.
struct BaselineModel {
    BaselineMethod Method = BaselineMethod::Linear;
    double Origin = 0.0;
    double Scale = 1.0;
    std::array<double, 4> Coefficients{};
    double Rate = 0.0;

    double At(double potential) const;
    // The same at many potentials at once, into `baseline` (as many): the scan's consecutive
    // points cost the exponential one product each rather than an exponential.
    void Along(std::span<const double> potentials, std::span<double> baseline) const;
};

// The points of a background window: potentials and the current there.
struct BackgroundPoints {
    std::span<const double> Potential;
    std::span<const double> Current;
};

// The method's baseline through the points of the lower and the upper window (every potential of
// `lower` below every one of `upper`); none when a window holds fewer points than the method
// needs, the points do not determine the fit, or the exponential's rate does not settle inside
// the range it is searched in.
std::optional<BaselineModel> FitBaseline(BaselineMethod method, BackgroundPoints lower,
                                         BackgroundPoints upper);

// g(k, x) of the exponential baseline.
double ExponentialShape(double rate, double x);

}  // namespace kelmarin
