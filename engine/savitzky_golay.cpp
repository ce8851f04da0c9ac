// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/savitzky_golay.h"

#include <Eigen/Dense>
#include <cstddef>

namespace kelmarin {
namespace {

// Row p of the hat matrix of a polynomial fit over a window: the weights that give the fitted
// value at the window's point p from its values. Formed from an orthonormal basis of the
// window's polynomials (H = Q Q^T), on positions scaled to [-1, 1].
Eigen::MatrixXd HatMatrix(int half_width, int order) {
    const int width = 2 * half_width + 1;
    Eigen::MatrixXd design(width, order + 1);
    for (int i = 0; i < width; ++i) {
        const double t = half_width == 0 ? 0.0 : static_cast<double>(i - half_width) / half_width;
        double power = 1.0;
        for (int d = 0; d <= order; ++d) {
            design(i, d) = power;
            power *= t;
        }
    }
    const Eigen::HouseholderQR<Eigen::MatrixXd> qr(design);
    const Eigen::MatrixXd basis = qr.householderQ() * Eigen::MatrixXd::Identity(width, order + 1);
    return basis * basis.transpose();
}

double Weighted(const Eigen::MatrixXd& hat, int row, std::span<const double> values,
                std::size_t first) {
    long double sum = 0;
    for (Eigen::Index j = 0; j < hat.cols(); ++j)
        sum += static_cast<long double>(hat(row, j)) * values[first + static_cast<std::size_t>(j)];
    return static_cast<double>(sum);
}

}  // namespace

bool SavitzkyGolay(std::span<const double> values, int half_width, int order,
                   std::span<double> smoothed) {
    if (half_width < 0 || order < 0 || order >= 2 * half_width + 1) return false;
    const std::size_t width = 2 * static_cast<std::size_t>(half_width) + 1;
    const std::size_t count = values.size();
    if (count < width || smoothed.size() != count) return false;
    const Eigen::MatrixXd hat = HatMatrix(half_width, order);
    const auto h = static_cast<std::size_t>(half_width);
    for (std::size_t i = 0; i < h; ++i) {
        smoothed[i] = Weighted(hat, static_cast<int>(i), values, 0);
        smoothed[count - h + i] =
            Weighted(hat, half_width + 1 + static_cast<int>(i), values, count - width);
    }
    for (std::size_t i = h; i + h < count; ++i)
        smoothed[i] = Weighted(hat, half_width, values, i - h);
    return true;
}

}  // namespace kelmarin
