#include "extended_math.h"

#include <cmath>

namespace kelmarin {

double RoundUp4(double x) {
    const double scaled = static_cast<double>(static_cast<long double>(x) * 10000.0L);
    const double ceiling = std::ceil(scaled);
    // 0.0001 is not a binary fraction: the factor is its nearest 64-bit-significand value.
    return static_cast<double>(static_cast<long double>(ceiling) * 0.0001L);
}

}  // namespace kelmarin
