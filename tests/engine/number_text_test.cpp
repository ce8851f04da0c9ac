// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace kelmarin {
namespace {

using namespace std::string_literals;

// Pins down which texts count as numbers and what is reported for the rest. The parsers return an
// empty optional for a text they refuse, so the tables pair each input with a value or nullopt.
// The throwing conversions are checked afterwards through the message of their ConversionError,
// which quotes the refused text, and through two values they accept.
struct IntegerCase {
    std::string text;
    std::optional<int> expected;
};

// Leading spaces are accepted, but a trailing space or a leading tab is not. One sign may stand
// before decimal digits or before a hexadecimal prefix, so "-$10" gives -16. The range is that of
// int on both sides: -2147483648 is read, 2147483648 is refused.
TEST(ParseInteger, ReadsTheTextsUsersType) {
    const std::vector<IntegerCase> cases = {
        {"3", 3},
        {" 1", 1},
        {"   20", 20},
        {"-2", -2},
        {"+7", 7},
        {"00", 0},
        {"-0", 0},
        {"$1F", 31},
        {"0x1f", 31},
        {"0X10", 16},
        {"-$10", -16},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"$7FFFFFFF", INT_MAX},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"1 ", std::nullopt},
        {"\t1", std::nullopt},
        {"1.0", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$G", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1e3", std::nullopt},
        // A NUL byte does not end the text.
        {"1\0"s, std::nullopt},
        {std::string{'\0', '1'}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        EXPECT_EQ(ParseInteger(c.text), c.expected);
    }
}

struct FloatCase {
    std::string text;
    std::string separator;
    std::optional<double> expected;
};

// Here a trailing space is accepted, unlike for integers. A value too small for a double becomes
// 0.0 (1e-400), while one too large (1e999) is refused.
TEST(ParseFloat, UsesOnlyTheLocaleDecimalSeparator) {
    const std::vector<FloatCase> cases = {
        {"0.17", ".", 0.17},
        {"0.66", ".", 0.66},
        {"-1.5", ".", -1.5},
        {"+2", ".", 2.0},
        {" 0.5 ", ".", 0.5},
        {".5", ".", 0.5},
        {"5.", ".", 5.0},
        {"1e-1", ".", 0.1},
        {"1.5E+2", ".", 150.0},
        {"1e-400", ".", 0.0},
        {"0,17", ",", 0.17},
        {"0.17", ",", std::nullopt},
        {"0,17", ".", std::nullopt},
        {"", ".", std::nullopt},
        {".", ".", std::nullopt},
        {"x", ".", std::nullopt},
        {"1e", ".", std::nullopt},
        {"1e+", ".", std::nullopt},
        {"1.2.3", ".", std::nullopt},
        {"inf", ".", std::nullopt},
        {"nan", ".", std::nullopt},
        {"0x10", ".", std::nullopt},
        {"1e999", ".", std::nullopt},
        {"1 000", ".", std::nullopt},
        {"0.5\0"s, ".", std::nullopt},
        {"\0,5"s, ",", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text '" + c.text + "' with separator '" + c.separator + "'");
        // The comparison is exact, so "0.17" must give the very double the compiler makes of the
        // literal 0.17.
        EXPECT_EQ(ParseFloat(c.text, c.separator), c.expected);
    }
}

TEST(Conversions, RaiseTheMessagesUsersSee) {
    // Turns a conversion into its error message. One that does not throw yields "no error", which
    // matches none of the expected messages, and an exception of another type passes through and
    // fails the test.
    const auto message_of = [](auto&& convert) -> std::string {
        try {
            convert();
        } catch (const ConversionError& error) {
            return error.what();
        }
        return "no error";
    };
    EXPECT_EQ(message_of([] { StrToInt(""); }), "'' is not a valid integer value");
    EXPECT_EQ(message_of([] { StrToInt("abc"); }), "'abc' is not a valid integer value");
    EXPECT_EQ(message_of([] { StrToFloat("x", "."); }), "'x' is not a valid floating point value");
    EXPECT_EQ(message_of([] { StrToFloat("0.17", ","); }),
              "'0.17' is not a valid floating point value");
    EXPECT_EQ(StrToInt(" 1"), 1);
    EXPECT_EQ(StrToFloat("0,66", ","), 0.66);
}

}  // namespace
}  // namespace kelmarin
