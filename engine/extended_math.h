#pragma once

// The analysis forms products and differences in 80-bit extended precision and rounds each result
// to the width of the place where it is stored. On x86-64 `long double` is that format; a plain
// double operation would round once to 53 bits and can differ in the last bit.

#include <limits>

namespace kelmarin {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the analysis needs long double to be the 80-bit extended format");

// a - b formed in extended precision, rounded to double.
inline double Difference(double a, double b) {
    return static_cast<double>(static_cast<long double>(a) - static_cast<long double>(b));
}

// x * x formed in extended precision, rounded to double.
inline double Square(double x) {
    const long double wide = x;
    return static_cast<double>(wide * wide);
}

// x rounded up (towards positive infinity) to a multiple of 0.0001.
double RoundUp4(double x);

}  // namespace kelmarin
