// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/number_text.h"

#include <locale.h>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kelmarin {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the unsigned digits of `text` in `base`; nullopt when there are none, when anything else
// follows them or when the magnitude exceeds `limit`.
std::optional<std::int64_t> ParseMagnitude(std::string_view text, int base, std::int64_t limit) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = base == 16 ? HexValue(c) : (IsDigit(c) ? c - '0' : -1);
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        // Checked after every digit, so that `value` never grows far past the limit: it is at most
        // 2^31 before the next multiplication, which a 64-bit integer holds easily however long
        // the text is.
        if (value > limit) return std::nullopt;
    }
    return value;
}

// Only the space counts; a tab is not trimmed.
bool IsBlank(char c) {
    return c == ' ';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Created on the first call and kept for the life of the process, so that parsing a number does
// not build a locale each time.
locale_t CLocale() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return c_locale;
}

// Copies the digits of a decimal mantissa into `out`, writing "." for the separator.
// Returns the rest of the text, or nullopt when the mantissa has no digit.
std::optional<std::string_view> TakeMantissa(std::string_view text, std::string_view separator,
                                             std::string& out) {
    bool any_digit = false;
    while (!text.empty() && IsDigit(text.front())) {
        out += text.front();
        text.remove_prefix(1);
        any_digit = true;
    }
    // The separator is compared as a string because it may be longer than one byte. An empty one
    // has to be ruled out first, since every text starts with it and a point would be added to
    // whole numbers.
    if (!separator.empty() && text.starts_with(separator)) {
        out += '.';
        text.remove_prefix(separator.size());
        while (!text.empty() && IsDigit(text.front())) {
            out += text.front();
            text.remove_prefix(1);
            any_digit = true;
        }
    }
    // "5." and ".5" both pass with one digit on either side; a lone separator does not.
    if (!any_digit) return std::nullopt;
    return text;
}

// Appends the exponent to `out` and tells whether the text was used up. No exponent at all is
// fine, but anything other than an exponent after the mantissa fails the whole number.
bool TakeExponent(std::string_view text, std::string& out) {
    if (text.empty()) return true;
    if (text.front() != 'e' && text.front() != 'E') return false;
    out += 'e';
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        out += text.front();
        text.remove_prefix(1);
    }
    // "1e" and "1e+" are refused here; strtod_l would quietly read them as 1.
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        out += c;
    }
    return true;
}

}  // namespace

// Blanks are skipped in front only, so "12 " fails here although ParseFloat would take it. The
// sign comes before the base prefix: "-$1F" gives -31.
std::optional<int> ParseInteger(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    // Hexadecimal follows the same limit, so "$FFFFFFFF" is refused and does not wrap to -1.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    const auto magnitude = ParseMagnitude(text, base, limit);
    if (!magnitude) return std::nullopt;
    // Negated while still 64 bits wide, as 2^31 itself does not fit an int.
    return static_cast<int>(negative ? -*magnitude : *magnitude);
}

std::optional<double> ParseFloat(std::string_view text, std::string_view decimal_separator) {
    text = TrimBlanks(text);
    std::string normalized;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        normalized += text.front();
        text.remove_prefix(1);
    }
    // The whole text is checked before strtod_l sees it, because that function also takes "inf",
    // "nan" and hexadecimal and ignores what follows a number. With "," as separator "1,5" is
    // passed on as "1.5", while "1.5" is refused at its point.
    const auto rest = TakeMantissa(text, decimal_separator, normalized);
    if (!rest || !TakeExponent(*rest, normalized)) return std::nullopt;
    // strtod_l in the C locale gives a correctly rounded value whatever the process locale.
    const double value = strtod_l(normalized.c_str(), nullptr, CLocale());
    // Too large a number, such as "1e400", comes back as infinity and counts as invalid. One too
    // small, such as "1e-400", is not refused and gives 0.
    if (std::isinf(value)) return std::nullopt;
    return value;
}

int StrToInt(std::string_view text) {
    if (auto value = ParseInteger(text)) return *value;
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

double StrToFloat(std::string_view text, std::string_view decimal_separator) {
    if (auto value = ParseFloat(text, decimal_separator)) return *value;
    // Quotes the text as it was given, blanks included, not the normalized form.
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

std::string UserDecimalSeparator() {
    const lconv* conventions = std::localeconv();
    if (conventions == nullptr || conventions->decimal_point == nullptr ||
        conventions->decimal_point[0] == '\0') {
        return ".";
    }
    // Copied into the returned string, since a later localeconv or setlocale call may overwrite
    // what this points to.
    return conventions->decimal_point;
}

}  // namespace kelmarin
