// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kelmarin {
namespace {

// What the leading parse must give: from_chars's value, bit for bit, and the same end, or no
// number where from_chars gives none that ends a word.
struct Parsed {
    // Null means no number was found. Otherwise it points into the parsed text, so two results
    // compare only if both came from the same string object.
    const char* stop = nullptr;
    // Kept as raw bits because 0.0 == -0.0 as doubles, which would hide a lost sign.
    std::uint64_t bits = 0;
};

Parsed Leading(const std::string& text) {
    double value = 0.0;
    const char* stop = ParseLeadingScanNumber(text.data(), text.data() + text.size(), value);
    // Without a number the bits are forced to 0, matching the empty Parsed that ByFromChars
    // returns.
    return {stop, stop ? std::bit_cast<std::uint64_t>(value) : 0};
}

Parsed ByFromChars(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* digits = begin;
    // The sign is taken off first because from_chars refuses a leading '+'.
    const bool negative = scan_number::TakeSign(digits, end);
    // from_chars would also read words such as "inf", so the start is checked before it runs.
    if (!scan_number::StartsNumber(digits, end)) return {};
    double value = 0.0;
    const auto [stop, error] = std::from_chars(digits, end, value);
    // "1e12345 " fails here with a range error. A number that touches the end of the text is
    // refused too, as more digits could follow. That test must precede EndsWord, which is given
    // the character at stop.
    if (error != std::errc{} || stop == end || !scan_number::EndsWord(stop, end)) return {};
    // Negating after the conversion turns "-0 " into negative zero, with only the top bit set.
    return {stop, std::bit_cast<std::uint64_t>(negative ? -value : value)};
}

void ExpectSameAsFromChars(const std::string& text) {
    const Parsed expected = ByFromChars(text);
    const Parsed got = Leading(text);
    // On const char* this compares addresses, so it checks where the parse ended.
    EXPECT_EQ(got.stop, expected.stop) << '"' << text << '"';
    EXPECT_EQ(got.bits, expected.bits) << '"' << text << '"';
}

TEST(ParseLeadingScanNumber, GivesWhatFromCharsGives) {
    struct Case {
        std::string name;
        std::string text;  // each ends in the white space that follows the number in a file
    };
    // Neighbouring rows straddle limits: 9007199254740992 is 2^53, while 9007199254740993 lies
    // halfway between two doubles and rounds to even, back to 2^53.
    const std::vector<Case> cases = {
        {"a potential as written", "-0.1000\t"},
        {"a current as written", "5.2937e-08\r\n"},
        {"upper-case exponent with a plus", "+2.34567E+09 "},
        {"no fraction digits", "1. "},
        {"no fraction digits before an exponent", "1.e5 "},
        {"no integer digits", ".5 "},
        {"a point alone", ". "},
        {"zero and negative zero", "-0 "},
        {"zero with an exponent", "0.0000e+00 "},
        {"a fraction that has no exact double", "0.1 "},
        {"19 digits", "1234567890.123456789 "},
        {"20 digits", "12345678901.234567890 "},
        {"the greatest exact integer", "9007199254740992 "},
        {"one beyond the greatest exact integer", "9007199254740993 "},
        {"the largest exact power of ten", "3e22 "},
        {"beyond the exact powers of ten", "3e23 "},
        {"the smallest exact power of ten", "7e-22 "},
        {"beyond it", "7e-23 "},
        {"an exponent of four digits", "1e0005 "},
        {"an exponent of five digits", "1e00005 "},
        {"a large exponent", "1e12345 "},
        {"a small exponent", "1e-12345 "},
        {"the largest double", "1.7976931348623157e308 "},
        {"an exponent without digits", "1e "},
        {"an exponent with only a sign", "1e- "},
        {"text after the number", "5e-1x "},
        {"text after the exponent's digits", "1e5x "},
        {"hexadecimal", "0x10 "},
        {"a carriage return not before a line feed", "1.5\rx"},
        {"leading zeros", "000000000000000000000001.5 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsFromChars(c.text);
    }
}

// Every current of five significant digits between 1e-13 and 1e-3 ampere, as the instrument
// writes it: the values the reader converts most often must not move by one bit.
TEST(ParseLeadingScanNumber, EveryWrittenCurrentIsExact) {
    char text[32];
    for (int exponent = -13; exponent <= -4; ++exponent) {
        for (int mantissa = 10000; mantissa <= 99999; ++mantissa) {
            // Built from integers so that no floating-point rounding enters the text: mantissa
            // 10005 and exponent -9 give "-1.0005e-09". The width in %03d includes the minus sign.
            std::snprintf(text, sizeof text, "-%d.%04de%03d\r\n", mantissa / 10000,
                          mantissa % 10000, exponent);
            const std::string written(text);
            const Parsed expected = ByFromChars(written);
            const Parsed got = Leading(written);
            // ASSERT stops at the first mismatch, where EXPECT could report up to 900,000.
            ASSERT_EQ(got.stop, expected.stop) << written;
            ASSERT_EQ(got.bits, expected.bits) << written;
        }
    }
}

}  // namespace
}  // namespace kelmarin
