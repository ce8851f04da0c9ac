// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/extended_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace kelmarin {
namespace {

struct RoundCase {
    double value;
    double expected;
};

TEST(RoundUp4, RoundsUpToTheNextTenThousandth) {
    const std::vector<RoundCase> cases = {
        {1.23456, 1.2346}, {-1.23456, -1.2345}, {1.00001, 1.0001}, {1.2345, 1.2345},
        {2.0, 2.0},        {12.34561, 12.3457}, {0.0, 0.0},        {-1.0, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundUp4(c.value), c.expected);
    }
}

TEST(RoundUp4, GivesNegativeZeroJustBelowZero) {
    const double rounded = RoundUp4(-0.00001);
    EXPECT_EQ(rounded, 0.0);
    EXPECT_TRUE(std::signbit(rounded));
}

TEST(RoundUp4, MultipliesByTheExtendedTenThousandth) {
    // 9 * 0.0001 in double arithmetic is one ulp above the double nearest 0.0009; the factor
    // held in extended precision lands on it.
    EXPECT_EQ(RoundUp4(0.0009), 0.0009);
    EXPECT_EQ(RoundUp4(0.0017), 0.0017);
    EXPECT_TRUE(std::isinf(RoundUp4(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(RoundUp4(std::numeric_limits<double>::quiet_NaN())));
}

// The first product is formed in double because it is exact in the extended format; this holds
// across the whole range only if that reasoning is right, so compare with the fully extended
// formula over values of every magnitude, subnormals and the overflow edge included.
TEST(RoundUp4, AgreesWithTheFullyExtendedFormula) {
    const auto extended = [](double x) {
        const double scaled = static_cast<double>(static_cast<long double>(x) * 10000.0L);
        return static_cast<double>(static_cast<long double>(std::ceil(scaled)) * 0.0001L);
    };
    std::mt19937_64 bits(20261215);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // Every other value is a current of the size scans hold (nanoamperes, 1e-6 to 1e9).
    const auto next_value = [&](int i) {
        if (i % 2 == 0) return std::bit_cast<double>(bits());
        return unit(bits) * std::pow(10.0, static_cast<double>(i % 16 - 6));
    };
    int mismatches = 0;
    for (int i = 0; i < 2'000'000 && mismatches < 5; ++i) {
        const double x = next_value(i);
        const double fast = RoundUp4(x);
        const double full = extended(x);
        if (std::isnan(x)) continue;
        if (std::bit_cast<std::uint64_t>(fast) != std::bit_cast<std::uint64_t>(full)) {
            ADD_FAILURE() << std::hexfloat << x << ": " << fast << " vs " << full;
            ++mismatches;
        }
    }
    for (const double x : {std::numeric_limits<double>::max() / 10000.0,
                           std::nextafter(std::numeric_limits<double>::max() / 10000.0, 1e308),
                           std::numeric_limits<double>::denorm_min(), -0.0, 1e-300, -1e-300}) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(RoundUp4(x)),
                  std::bit_cast<std::uint64_t>(extended(x)))
            << std::hexfloat << x;
    }
}

TEST(Square, RoundsTheExtendedProductToDouble) {
    EXPECT_EQ(Square(3.0), 9.0);
    EXPECT_EQ(Square(-1.5), 2.25);
    // Rounded once to double this product would end in ...985: the extended product rounds
    // twice and ends in ...986.
    EXPECT_EQ(Square(0x1.a4b2585a60018p+0), 0x1.59acd713c3986p+1);
}

TEST(Difference, FormsTheResultInExtendedPrecision) {
    // 1 - (2^-54 + 2^-80): the double subtraction rounds to 1 - 2^-53 directly, the extended
    // one first to the tie 1 - 2^-54, which then goes to 1.
    const double small = std::ldexp(1.0, -54) + std::ldexp(1.0, -80);
    EXPECT_EQ(Difference(1.0, small), 1.0);
    EXPECT_EQ(Difference(5.0, 2.0), 3.0);
}

}  // namespace
}  // namespace kelmarin
