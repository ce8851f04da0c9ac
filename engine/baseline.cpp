// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/baseline.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/oxygen_peak.h"

namespace kelmarin {
namespace {

struct Point {
    double x;
    double y;
};

// Both windows' points on the unit scale of `model`, the lower window's first.
std::vector<Point> ScaledPoints(const BaselineModel& model, BackgroundPoints lower,
                                BackgroundPoints upper) {
    std::vector<Point> points;
    points.reserve(lower.Potential.size() + upper.Potential.size());
    for (const BackgroundPoints& window : {lower, upper}) {
        for (std::size_t i = 0; i < window.Potential.size(); ++i)
            points.push_back(
                {(window.Potential[i] - model.Origin) / model.Scale, window.Current[i]});
    }
    return points;
}

// z = b - a, c - a: positive when a, b, c turn left (counter-clockwise).
long double Turn(const Point& a, const Point& b, const Point& c) {
    const long double abx = static_cast<long double>(b.x) - a.x;
    const long double aby = static_cast<long double>(b.y) - a.y;
    const long double acx = static_cast<long double>(c.x) - a.x;
    const long double acy = static_cast<long double>(c.y) - a.y;
    return abx * acy - aby * acx;
}

// The common tangent from below: the edge of the lower convex hull of both windows' points that
// joins a point of the lower window to one of the upper. Every point lies on or above it.
bool FitTangent(std::vector<Point> points, std::size_t lower_count, BaselineModel& model) {
    std::vector<bool> in_lower(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) in_lower[i] = i < lower_count;
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return points[a].x < points[b].x ||
               (points[a].x == points[b].x && points[a].y < points[b].y);
    });
    std::vector<std::size_t> hull;
    for (std::size_t i : order) {
        while (hull.size() >= 2 &&
               Turn(points[hull[hull.size() - 2]], points[hull.back()], points[i]) <= 0)
            hull.pop_back();
        hull.push_back(i);
    }
    for (std::size_t k = 0; k + 1 < hull.size(); ++k) {
        const Point& a = points[hull[k]];
        const Point& b = points[hull[k + 1]];
        if (!in_lower[hull[k]] || in_lower[hull[k + 1]] || b.x == a.x) continue;
        const long double slope = (static_cast<long double>(b.y) - a.y) / (b.x - a.x);
        model.Coefficients[1] = static_cast<double>(slope);
        model.Coefficients[0] = static_cast<double>(a.y - slope * a.x);
        return true;
    }
    return false;
}

// The least-squares polynomial of `degree` through the points.
bool FitPolynomial(const std::vector<Point>& points, int degree, BaselineModel& model) {
    const auto n = static_cast<Eigen::Index>(points.size());
    Eigen::MatrixXd design(n, degree + 1);
    Eigen::VectorXd current(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        double power = 1.0;
        for (int d = 0; d <= degree; ++d) {
            design(i, d) = power;
            power *= points[static_cast<std::size_t>(i)].x;
        }
        current(i) = points[static_cast<std::size_t>(i)].y;
    }
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(design);
    if (qr.rank() < degree + 1) return false;
    const Eigen::VectorXd solution = qr.solve(current);
    for (int d = 0; d <= degree; ++d) model.Coefficients[static_cast<std::size_t>(d)] = solution(d);
    return solution.allFinite();
}

// exp(t) - 1 - t without the cancellation near 0.
double ExcessOfExp(double t) {
    if (std::abs(t) >= 0.5) return std::expm1(t) - t;
    double term = t * t / 2.0;
    double sum = 0.0;
    for (int n = 3; n < 40 && term != 0.0; ++n) {
        sum += term;
        term *= t / n;
    }
    return sum;
}

// The exponential baseline: for a rate k, the fit is linear in a, b and c, so the residual sum
// of squares is a function of k alone, searched on a grid and refined by golden sections. The
// points' residual from the straight line a + b x is formed once; each k then needs only the
// shape's own projections.
class ExponentialFit {
public:
    explicit ExponentialFit(const std::vector<Point>& points) : points_(points) {
        const auto n = static_cast<long double>(points.size());
        long double sx = 0, sy = 0;
        for (const Point& p : points) {
            sx += p.x;
            sy += p.y;
        }
        mean_x_ = static_cast<double>(sx / n);
        const long double mean_y = sy / n;
        long double sxx = 0, sxy = 0;
        for (const Point& p : points) {
            sxx += (p.x - mean_x_) * static_cast<long double>(p.x - mean_x_);
            sxy += (p.x - mean_x_) * (p.y - mean_y);
        }
        sxx_ = static_cast<double>(sxx);
        const long double slope = sxx > 0 ? sxy / sxx : 0;
        residual_.reserve(points.size());
        long double rr = 0;
        for (const Point& p : points) {
            const long double r = p.y - mean_y - slope * (p.x - mean_x_);
            residual_.push_back(static_cast<double>(r));
            rr += r * r;
        }
        line_residual_ = static_cast<double>(rr);
    }

    // What the shape of rate `k` leaves of the residual sum of squares; infinite where the shape
    // adds nothing the line does not have.
    double Remaining(double k) const {
        long double sg = 0, sxg = 0, sgg = 0, sgr = 0;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const long double g = ExponentialShape(k, points_[i].x);
            sg += g;
            sxg += (points_[i].x - mean_x_) * g;
            sgg += g * g;
            sgr += g * residual_[i];
        }
        const long double n = points_.size();
        const long double own = sgg - sg * sg / n - sxg * sxg / sxx_;
        if (!(own > 1e-14L * sgg)) return std::numeric_limits<double>::infinity();
        return static_cast<double>(line_residual_ - sgr * sgr / own);
    }

    // The best rate in [-MaxRate, MaxRate]; none when the best lies on the range's edge, clearly
    // better than anywhere inside: the background bends faster than the windows can follow.
    std::optional<double> BestRate() const {
        constexpr int Steps = 40;
        constexpr double Step = MaxRate / (Steps / 2);
        std::array<double, Steps + 1> remaining{};
        for (int i = 0; i <= Steps; ++i) remaining[i] = Remaining(-MaxRate + i * Step);
        const auto inner = std::min_element(remaining.begin() + 1, remaining.end() - 1);
        const double edge = std::min(remaining.front(), remaining.back());
        if (!std::isfinite(*inner)) return std::nullopt;
        if (edge<*inner&& * inner - edge> 1e-3 * std::max(*inner, 1e-300)) return std::nullopt;
        const double centre = -MaxRate + static_cast<double>(inner - remaining.begin()) * Step;
        return Refined(centre - Step, centre + Step);
    }

    static constexpr double MaxRate = 80.0;

private:
    double Refined(double low, double high) const {
        const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
        double a = high - ratio * (high - low);
        double b = low + ratio * (high - low);
        double fa = Remaining(a);
        double fb = Remaining(b);
        while (high - low > 1e-7) {
            if (fa <= fb) {
                high = b;
                b = a;
                fb = fa;
                a = high - ratio * (high - low);
                fa = Remaining(a);
            } else {
                low = a;
                a = b;
                fa = fb;
                b = low + ratio * (high - low);
                fb = Remaining(b);
            }
        }
        return (low + high) / 2.0;
    }

    const std::vector<Point>& points_;
    double mean_x_ = 0.0;
    double sxx_ = 0.0;
    std::vector<double> residual_;
    double line_residual_ = 0.0;
};

bool FitExponential(const std::vector<Point>& points, BaselineModel& model) {
    const ExponentialFit fit(points);
    const std::optional<double> rate = fit.BestRate();
    if (!rate) return false;
    model.Rate = *rate;
    const auto n = static_cast<Eigen::Index>(points.size());
    Eigen::MatrixXd design(n, 3);
    Eigen::VectorXd current(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const Point& p = points[static_cast<std::size_t>(i)];
        design(i, 0) = 1.0;
        design(i, 1) = p.x;
        design(i, 2) = ExponentialShape(model.Rate, p.x);
        current(i) = p.y;
    }
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(design);
    if (qr.rank() < 3) return false;
    const Eigen::VectorXd solution = qr.solve(current);
    for (int d = 0; d < 3; ++d) model.Coefficients[static_cast<std::size_t>(d)] = solution(d);
    return solution.allFinite();
}

}  // namespace

std::string_view BaselineMethodName(BaselineMethod method) {
    switch (method) {
        case BaselineMethod::Tangent:
            return "tangent";
        case BaselineMethod::Linear:
            return "linear";
        case BaselineMethod::Quadratic:
            return "quadratic";
        case BaselineMethod::Cubic:
            return "cubic";
        case BaselineMethod::Exponential:
            return "exponential";
    }
    return "";
}

std::optional<BaselineMethod> BaselineMethodNamed(std::string_view name) {
    for (BaselineMethod method : BaselineMethods) {
        if (BaselineMethodName(method) == name) return method;
    }
    return std::nullopt;
}

int PointsPerWindow(BaselineMethod method) {
    switch (method) {
        case BaselineMethod::Tangent:
        case BaselineMethod::Linear:
            return 1;
        case BaselineMethod::Quadratic:
        case BaselineMethod::Cubic:
        case BaselineMethod::Exponential:
            return 2;
    }
    return 2;
}

PotentialRange DefaultLeftWindow(float vi) {
    return {WindowBound(vi, -WindowHalfWidth), WindowBound(vi, WindowHalfWidth)};
}

PotentialRange DefaultRightWindow(float vf) {
    return {WindowBound(vf, WindowHalfWidth), WindowBound(vf, 2 * WindowHalfWidth)};
}

double ExponentialShape(double rate, double x) {
    if (rate == 0.0) return x * x;
    return ExcessOfExp(rate * x) / ExcessOfExp(rate);
}

double BaselineModel::At(double potential) const {
    const long double x = (static_cast<long double>(potential) - Origin) / Scale;
    const auto& c = Coefficients;
    if (Method == BaselineMethod::Exponential)
        return static_cast<double>(
            c[0] + c[1] * x +
            c[2] * static_cast<long double>(ExponentialShape(Rate, static_cast<double>(x))));
    return static_cast<double>(c[0] + x * (c[1] + x * (c[2] + x * static_cast<long double>(c[3]))));
}

std::optional<BaselineModel> FitBaseline(BaselineMethod method, BackgroundPoints lower,
                                         BackgroundPoints upper) {
    const auto needed = static_cast<std::size_t>(PointsPerWindow(method));
    if (lower.Potential.size() < needed || upper.Potential.size() < needed) return std::nullopt;
    BaselineModel model;
    model.Method = method;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const BackgroundPoints& window : {lower, upper}) {
        for (double potential : window.Potential) {
            low = std::min(low, potential);
            high = std::max(high, potential);
        }
    }
    if (!(high > low) || !std::isfinite(high - low)) return std::nullopt;
    model.Origin = low;
    model.Scale = high - low;
    const std::vector<Point> points = ScaledPoints(model, lower, upper);
    bool fitted = false;
    switch (method) {
        case BaselineMethod::Tangent:
            fitted = FitTangent(points, lower.Potential.size(), model);
            break;
        case BaselineMethod::Linear:
            fitted = FitPolynomial(points, 1, model);
            break;
        case BaselineMethod::Quadratic:
            fitted = FitPolynomial(points, 2, model);
            break;
        case BaselineMethod::Cubic:
            fitted = FitPolynomial(points, 3, model);
            break;
        case BaselineMethod::Exponential:
            fitted = FitExponential(points, model);
            break;
    }
    if (!fitted) return std::nullopt;
    return model;
}

}  // namespace kelmarin
