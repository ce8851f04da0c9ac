// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>
#include <cstddef>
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
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || stop == end || !scan_number::EndsWord(stop, end)) return nullptr;
    if (static_cast<std::size_t>(stop - begin) > MaxNumberLength) return nullptr;
    if (negative) value = -value;
    return stop;
}

}  // namespace kelmarin
