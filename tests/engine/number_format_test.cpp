// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>
#include <vector>

namespace kelmarin {
namespace {

// Checks two number-to-text functions against tables of values and expected texts. FormatFixed3
// has to agree with a literal and also with what snprintf prints for the same double, while
// FormatGeneral takes the decimal separator as an argument and is compared with literals only.
// Each row runs under a trace that names its expected text, so a failure points to its row.
struct FormatCase {
    double value;
    std::string expected;
};

TEST(FormatFixed3, MatchesPrintfInTheCLocale) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<FormatCase> cases = {
        {0.0, "0.000"},
        {-0.0, "-0.000"},
        {12.3457, "12.346"},
        {-1.0, "-1.000"},
        {9.0, "9.000"},
        {1.4142, "1.414"},
        {0.0005, "0.001"},
        {1234567.0, "1234567.000"},
        {1e20, "100000000000000000000.000"},
        {inf, "  inf"},
        {-inf, " -inf"},
        {std::numeric_limits<double>::quiet_NaN(), "  nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatFixed3(c.value), c.expected);
        // The largest double needs 309 digits, a sign, a point and three decimals, which fits with
        // room to spare.
        char printed[512];
        std::snprintf(printed, sizeof printed, "%5.3f", c.value);
        EXPECT_EQ(FormatFixed3(c.value), printed);
    }
}

// Unlike FormatFixed3, negative zero loses its sign here, and 0.1 + 0.2, stored as
// 0.30000000000000004, rounds to 0.3 at fifteen digits.
TEST(FormatGeneral, WritesFifteenDigitsWithoutTrailingZeros) {
    const std::vector<FormatCase> cases = {
        {12.3457, "12.3457"},
        {12.0, "12"},
        {0.0, "0"},
        {-0.0, "0"},
        {9.0, "9"},
        {-1.2345, "-1.2345"},
        {0.0001, "0.0001"},
        {-0.0009, "-0.0009"},
        {666.0, "666"},
        {1e15, "1000000000000000"},
        {1.23456789012345678e20, "123456789012346000000"},
        {0.1 + 0.2, "0.3"},
        {1234567890.1234, "1234567890.1234"},
        {9.99999999999999999, "10"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatGeneral(c.value, "."), c.expected);
    }
    EXPECT_EQ(FormatGeneral(12.3457, ","), "12,3457");
    EXPECT_EQ(FormatGeneral(-0.5, ","), "-0,5");
}

}  // namespace
}  // namespace kelmarin
