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

// exp(t) - 1 - t without the cancellation near 0: below 0.01 its series to t^7 / 7!, whose next
// term is under 1e-16 of the sum.
double ExcessOfExp(double t) {
    if (std::abs(t) >= 0.01) return std::expm1(t) - t;
    return t * t *
           (1.0 / 2 +
            t * (1.0 / 6 + t * (1.0 / 24 + t * (1.0 / 120 + t * (1.0 / 720 + t / 5040)))));
}

// The shape's values at a window's points, for rate after rate. A window's points are the scan's
// consecutive points, evenly spaced up to the rounding of their potentials: there exp(k x) goes
// from point to point by one product, times exp(k d) for the point's own offset d from the even
// spacing, which is small enough for a short series. Where the points are not so evenly spaced,
// or the rate is small (and the shape's normalisation with it), each value is computed whole.
class ShapeValues {
public:
    explicit ShapeValues(std::span<const double> x) : x_(x) {
        const std::size_t n = x.size();
        step_ = n > 1 ? (x[n - 1] - x[0]) / static_cast<double>(n - 1) : 0.0;
        offset_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            offset_[i] = x[i] - (x[0] + static_cast<double>(i) * step_);
            even_ = even_ && std::abs(offset_[i]) <= MaxOffset;
        }
    }

    // g(k, x) into `values`, one per point.
    void Fill(double k, double* values) const {
        if (k == 0.0) {
            for (std::size_t i = 0; i < x_.size(); ++i) values[i] = x_[i] * x_[i];
            return;
        }
        const double norm = ExcessOfExp(k);
        const double inverse = 1.0 / norm;
        if (!even_ || std::abs(k) < 1.0) {
            for (std::size_t i = 0; i < x_.size(); ++i) values[i] = ExcessOfExp(k * x_[i]) / norm;
            return;
        }
        double power = std::exp(k * x_[0]);
        const double ratio = std::exp(k * step_);
        for (std::size_t i = 0; i < x_.size(); ++i) {
            values[i] = (power * NearOne(k * offset_[i]) - 1.0 - k * x_[i]) * inverse;
            power *= ratio;
        }
    }

private:
    // With rates up to 80, |k offset| stays under 0.01, where the series of exp to u^6 / 6! is
    // exact to 2e-18.
    static constexpr double MaxOffset = 1.25e-4;

    static double NearOne(double u) {
        return 1.0 + u * (1.0 + u * (1.0 / 2 +
                                     u * (1.0 / 6 + u * (1.0 / 24 + u * (1.0 / 120 + u / 720)))));
    }

    std::span<const double> x_;
    double step_ = 0.0;
    std::vector<double> offset_;
    bool even_ = true;
};

// The exponential baseline: for a rate k, the fit is linear in a, b and c, so the residual sum
// of squares is a function of k alone, searched on a grid and refined by Brent's method. The
// points' residual from the straight line a + b x is formed once; each k then needs only the
// shape's own projections.
class ExponentialFit {
public:
    ExponentialFit(const std::vector<Point>& points, std::size_t lower_count)
        : shape_(points.size()), lower_count_(lower_count) {
        for (const Point& p : points) x_.push_back(p.x);
        const std::span<const double> x(x_);
        lower_.emplace(x.first(lower_count));
        upper_.emplace(x.subspan(lower_count));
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
        sxx_ = sxx;
        const long double slope = sxx > 0 ? sxy / sxx : 0;
        residual_.reserve(points.size());
        for (const Point& p : points) {
            const long double r = p.y - mean_y - slope * (p.x - mean_x_);
            residual_.push_back(static_cast<double>(r));
            line_residual_ += r * r;
        }
    }

    // What the shape of rate `k` leaves of the residual sum of squares; infinite where the shape
    // adds nothing the line does not have.
    double Remaining(double k) {
        lower_->Fill(k, shape_.data());
        upper_->Fill(k, shape_.data() + lower_count_);
        // In extended precision: where the shape fits well, what it leaves is a small difference
        // of large sums, and the best rate is found only as well as that difference is known.
        long double sg = 0, sxg = 0, sgg = 0, sgr = 0;
        for (std::size_t i = 0; i < x_.size(); ++i) {
            const long double g = shape_[i];
            sg += g;
            sxg += (x_[i] - mean_x_) * g;
            sgg += g * g;
            sgr += g * residual_[i];
        }
        const auto n = static_cast<long double>(x_.size());
        const long double own = sgg - sg * sg / n - sxg * sxg / sxx_;
        if (!(own > 1e-14L * sgg)) return std::numeric_limits<double>::infinity();
        return static_cast<double>(line_residual_ - sgr * sgr / own);
    }

    // Where on a grid over [-MaxRate, MaxRate] the best rate lies; none when the best lies on
    // the range's edge, clearly better than anywhere inside: the background bends faster than
    // the windows can follow.
    std::optional<double> GridBest() {
        std::array<double, GridSteps + 1> remaining{};
        for (int i = 0; i <= GridSteps; ++i) remaining[i] = Remaining(-MaxRate + i * GridStep);
        const auto inner = std::min_element(remaining.begin() + 1, remaining.end() - 1);
        const double edge = std::min(remaining.front(), remaining.back());
        if (!std::isfinite(*inner)) return std::nullopt;
        if (edge<*inner&& * inner - edge> 1e-3 * std::max(*inner, 1e-300)) return std::nullopt;
        return -MaxRate + static_cast<double>(inner - remaining.begin()) * GridStep;
    }

    // The best rate within `reach` of `centre`, to within `tolerance`.
    double BestNear(double centre, double reach, double tolerance) {
        return Refined(centre - reach, centre, centre + reach, Remaining(centre), tolerance);
    }

    static constexpr double MaxRate = 80.0;
    static constexpr int GridSteps = 20;
    static constexpr double GridStep = MaxRate / (GridSteps / 2);

private:
    static void Shift(double& to, double& to_value, double from, double from_value) {
        to = from;
        to_value = from_value;
    }

    // Brent's minimisation in [low, high] from the bracketing point `best`: parabolic steps where
    // they fall well, golden sections otherwise.
    double Refined(double low, double best, double high, double best_value, double tolerance) {
        constexpr double Golden = 0.3819660112501051;
        double x = best, w = best, v = best;
        double fx = best_value, fw = best_value, fv = best_value;
        double step = 0.0, last = 0.0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            const double middle = (low + high) / 2;
            if (std::abs(x - middle) <= 2 * tolerance - (high - low) / 2) break;
            bool parabolic = false;
            if (std::abs(last) > tolerance) {
                const double r = (x - w) * (fx - fv);
                double q = (x - v) * (fx - fw);
                double p = (x - v) * q - (x - w) * r;
                q = 2 * (q - r);
                if (q > 0) p = -p;
                q = std::abs(q);
                if (std::abs(p) < std::abs(q * last / 2) && p > q * (low - x) &&
                    p < q * (high - x)) {
                    last = step;
                    step = p / q;
                    parabolic = true;
                    if (x + step - low < 2 * tolerance || high - x - step < 2 * tolerance)
                        step = x < middle ? tolerance : -tolerance;
                }
            }
            if (!parabolic) {
                last = (x < middle ? high : low) - x;
                step = Golden * last;
            }
            const double u =
                std::abs(step) >= tolerance ? x + step : x + (step > 0 ? tolerance : -tolerance);
            const double fu = Remaining(u);
            if (fu <= fx) {
                (u < x ? high : low) = x;
                Shift(v, fv, w, fw);
                Shift(w, fw, x, fx);
                Shift(x, fx, u, fu);
            } else {
                (u < x ? low : high) = u;
                if (fu <= fw || w == x) {
                    Shift(v, fv, w, fw);
                    Shift(w, fw, u, fu);
                } else if (fu <= fv || v == x || v == w) {
                    Shift(v, fv, u, fu);
                }
            }
        }
        return x;
    }

    std::vector<double> x_;
    std::vector<double> shape_;
    std::size_t lower_count_;
    std::optional<ShapeValues> lower_;
    std::optional<ShapeValues> upper_;
    double mean_x_ = 0.0;
    long double sxx_ = 0.0;
    std::vector<double> residual_;
    long double line_residual_ = 0.0;
};

bool FitExponential(const std::vector<Point>& points, std::size_t lower_count,
                    BaselineModel& model) {
    ExponentialFit fit(points, lower_count);
    const std::optional<double> near = fit.GridBest();
    if (!near) return false;
    model.Rate = fit.BestNear(*near, ExponentialFit::GridStep, 1e-7);
    const auto n = static_cast<Eigen::Index>(points.size());
    Eigen::MatrixXd design(n, 3);
    Eigen::VectorXd current(n);
    std::vector<double> x(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) x[i] = points[i].x;
    std::vector<double> shape(x.size());
    ShapeValues(std::span<const double>(x).first(lower_count)).Fill(model.Rate, shape.data());
    ShapeValues(std::span<const double>(x).subspan(lower_count))
        .Fill(model.Rate, shape.data() + lower_count);
    for (Eigen::Index i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        design(i, 0) = 1.0;
        design(i, 1) = x[k];
        design(i, 2) = shape[k];
        current(i) = points[k].y;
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

void BaselineModel::Along(std::span<const double> potentials, std::span<double> baseline) const {
    if (Method != BaselineMethod::Exponential) {
        for (std::size_t i = 0; i < potentials.size(); ++i) baseline[i] = At(potentials[i]);
        return;
    }
    std::vector<double> x(potentials.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (potentials[i] - Origin) / Scale;
    std::vector<double> shape(x.size());
    ShapeValues(x).Fill(Rate, shape.data());
    const auto& c = Coefficients;
    for (std::size_t i = 0; i < x.size(); ++i)
        baseline[i] = static_cast<double>(c[0] + c[1] * static_cast<long double>(x[i]) +
                                          c[2] * static_cast<long double>(shape[i]));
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
            fitted = FitExponential(points, lower.Potential.size(), model);
            break;
    }
    if (!fitted) return std::nullopt;
    return model;
}

}  // namespace kelmarin
