// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/extended_math.h"

namespace kelmarin {
namespace {

constexpr int FieldWidth = 5;
constexpr int SignificantDigits = 15;

// NaN is tested first: it compares false with 0 and would otherwise come out as "inf".
std::string_view NonFiniteText(double value) {
    if (std::isnan(value)) return "nan";
    return value < 0 ? "-inf" : "inf";
}

}  // namespace

void AppendFixed3(std::string& out, double value) {
    // Large enough for the widest double in fixed notation with three decimals.
    std::array<char, 320> digits;
    // The widest case is a sign, 309 digits, the point and three decimals, 314 characters, so the
    // conversion cannot run out of room and its error code is not looked at.
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::fixed, 3);
    const auto length = static_cast<int>(result.ptr - digits.data());
    // A finite value has at least five characters, as in "0.000", so the padding only ever shows
    // before "inf" or "nan".
    if (length < FieldWidth) out.append(static_cast<std::size_t>(FieldWidth - length), ' ');
    out.append(digits.data(), result.ptr);
}

std::string FormatFixed3(double value) {
    std::string text;
    AppendFixed3(text, value);
    return text;
}

void AppendReportedText(std::string& out, double value) {
    // Two roundings in a row: 0.12361 goes up to 0.1237 and is then written as "0.124".
    AppendFixed3(out, RoundUp4(value));
}

std::string ReportedText(double value) {
    return FormatFixed3(RoundUp4(value));
}

std::string FormatGeneral(double value, std::string_view decimal_separator) {
    if (!std::isfinite(value)) return std::string(NonFiniteText(value));
    if (value == 0.0) return "0";

    // "d.dddddddddddddde+XX": the 15 significant digits and the decimal exponent.
    std::array<char, 32> buffer;
    // The exponent is read back from the rounded text because rounding can carry:
    // 999999999999999.9 becomes 1.00000000000000e+15.
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                      std::chars_format::scientific, SignificantDigits - 1);
    const std::string_view scientific(buffer.data(),
                                      static_cast<std::size_t>(result.ptr - buffer.data()));
    const auto e = scientific.find('e');
    std::string digits;
    // The digits are gathered without their point: 1234.5 gives "12345" with exponent 3, hence
    // four whole digits below and "1234", the separator, "5".
    digits += scientific[0];
    digits += scientific.substr(2, e - 2);
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    if (exponent < 0) {
        text += '0';
        text += decimal_separator;
        // An exponent of -3 needs two zeros after the separator: 0.00123 has the digits "123".
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
        return text;
    }
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        text += digits;
        // 1500 has the digits "15" and four whole places, so two zeros are put back.
        text.append(whole - digits.size(), '0');
        return text;
    }
    text += digits.substr(0, whole);
    text += decimal_separator;
    text += digits.substr(whole);
    return text;
}

}  // namespace kelmarin
