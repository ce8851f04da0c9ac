// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The analysis forms products and differences in 80-bit extended precision and rounds each result
// to the width of the place where it is stored. On x86-64 `long double` is that format; a plain
// double operation would round once to 53 bits and can differ in the last bit.

#include <cfloat>
#include <cmath>
#include <limits>

// Every digit of the reports depends on each operation rounding where the code says. These hold
// on x86-64 with GCC or clang and their default options; a build that breaks one of them would
// change reported digits without a word.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559,
              "the analysis needs IEEE-754 single and double precision");
static_assert(FLT_EVAL_METHOD == 0,
              "double and float operations must round to their own type, not to a wider one");
static_assert(std::numeric_limits<long double>::digits == 64,
              "the analysis needs long double to be the 80-bit extended format");
#ifdef __FAST_MATH__
#error "-ffast-math reorders and fuses the arithmetic that decides the reports' digits"
#endif

namespace kelmarin {

// a - b formed in extended precision, rounded to double.
inline double Difference(double a, double b) {
    return static_cast<double>(static_cast<long double>(a) - static_cast<long double>(b));
}

// x * x formed in extended precision, rounded to double.
inline double Square(double x) {
    const long double wide = x;
    return static_cast<double>(wide * wide);
}

// x rounded up (towards positive infinity) to a multiple of 0.0001, with x * 10000 and the
// ceiling times 0.0001 formed in extended precision. The first product needs no extended
// arithmetic: 10000 has 10 significant bits, so the exact product of a double and 10000 fits
// the 64-bit significand, and rounding it to double once is what a double multiplication does.
// 0.0001 is not a binary fraction: its factor is the nearest 64-bit-significand value, and that
// product does need the extended format.
inline double RoundUp4(double x) {
    const double ceiling = std::ceil(x * 10000.0);
    return static_cast<double>(static_cast<long double>(ceiling) * 0.0001L);
}

}  // namespace kelmarin
