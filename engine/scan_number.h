// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The numbers of a scan file's data section, with an inline fast path for the short decimals
// the instrument writes, since it runs for every number of every scan.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace kelmarin {

// The exact decimal text of any double fits in about 770 characters; a longer word in the data
// section is not a number an instrument wrote, and the reader need not gather it whole.
inline constexpr std::size_t MaxNumberLength = 1024;

// A number of the data section: an optional sign, digits with an optional decimal point and
// fraction, an optional exponent, and nothing else, in at most MaxNumberLength characters.
// Values beyond the range of a double become infinite or zero, as strtod gives them.
std::optional<double> ParseScanNumber(std::string_view token);

namespace scan_number {

// Takes a leading sign off `text`; true when it was a minus.
inline bool TakeSign(const char*& text, const char* end) {
    if (text == end || (*text != '+' && *text != '-')) return false;
    return *text++ == '-';
}

// from_chars would also take "inf", "nan" and a second sign; none of them is a number here.
inline bool StartsNumber(const char* text, const char* end) {
    return text != end && ((*text >= '0' && *text <= '9') || *text == '.');
}

// White space, or a carriage return before a line feed, ends a word at `stop` (before `end`).
inline bool EndsWord(const char* stop, const char* end) {
    switch (*stop) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
            return true;
        case '\r':
            return stop + 1 != end && stop[1] == '\n';
        default:
            return false;
    }
}

// Powers of ten that a double holds exactly.
inline constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The instrument writes short decimals such as "-0.1000" and "5.2937e-08". When the digits make
// an integer of at most 2^53 and the power of ten is exact, one multiplication or division by it
// is correctly rounded, so the value is the one from_chars gives, at a fraction of its cost.
// Gives where the number stopped, or nullptr for any text it does not take whole, which
// from_chars then decides; the text starts with a digit or a point.
inline const char* ShortDecimal(const char* text, const char* end, double& value) {
    constexpr int MaxDigits = 19;
    constexpr std::uint64_t ExactLimit = std::uint64_t{1} << 53;
    const auto digit = [end](const char* at) { return at != end && *at >= '0' && *at <= '9'; };
    std::uint64_t mantissa = 0;
    int digits = 0;
    int exponent = 0;
    for (; digit(text); ++text, ++digits) mantissa = mantissa * 10 + std::uint64_t(*text - '0');
    if (text != end && *text == '.') {
        for (++text; digit(text); ++text, ++digits, --exponent)
            mantissa = mantissa * 10 + std::uint64_t(*text - '0');
    }
    if (digits == 0 || digits > MaxDigits || mantissa > ExactLimit) return nullptr;
    if (text != end && (*text == 'e' || *text == 'E')) {
        ++text;
        const bool negative = TakeSign(text, end);
        int written = 0;
        int places = 0;
        for (; digit(text) && places < 4; ++text, ++places) written = written * 10 + (*text - '0');
        if (places == 0 || digit(text)) return nullptr;
        exponent += negative ? -written : written;
    }
    if (exponent < -22 || exponent > 22) return nullptr;
    const double whole = static_cast<double>(mantissa);
    value = exponent < 0 ? whole / ExactPowersOfTen[-exponent] : whole * ExactPowersOfTen[exponent];
    return text;
}

}  // namespace scan_number

// The common case of ParseScanNumber without finding the word's end first: a number in range at
// the start of [begin, end) that ends before `end` in white space or a carriage return before a
// line feed. Stores the value and gives where the number stopped, or gives nullptr for any other
// text, which ParseScanNumber on the whole word then decides. Inline and without an optional,
// as it runs for every number of a scan.
inline const char* ParseLeadingScanNumber(const char* begin, const char* end, double& value) {
    const char* text = begin;
    const bool negative = scan_number::TakeSign(text, end);
    if (!scan_number::StartsNumber(text, end)) return nullptr;
    const char* stop = scan_number::ShortDecimal(text, end, value);
    if (stop == nullptr) {
        const auto [parsed_to, error] = std::from_chars(text, end, value);
        if (error != std::errc{}) return nullptr;
        stop = parsed_to;
    }
    if (stop == end || !scan_number::EndsWord(stop, end)) return nullptr;
    if (static_cast<std::size_t>(stop - begin) > MaxNumberLength) return nullptr;
    if (negative) value = -value;
    return stop;
}

}  // namespace kelmarin
