// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions of typed numbers, and the formats that turn values back into text. Input: the
// decimal separator on the first line, then the text to convert.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "engine/number_text.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace kelmarin;
using fuzzing::Require;

bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::string WithSeparator(std::string text, std::string_view separator) {
    const auto point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, separator);
    return text;
}

// The C library's printf, in the "C" locale the fuzzer runs in.
template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char text[400];
    const int length = std::snprintf(text, sizeof text, format, args...);
    Require(length >= 0 && static_cast<std::size_t>(length) < sizeof text, "printf overflowed");
    return std::string(text, static_cast<std::size_t>(length));
}

// An error's message is a C string: it ends at the first NUL byte of the text it names.
std::string AsMessage(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

// Whether the text, past its blanks and sign, is a hexadecimal integer.
bool IsHexadecimal(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    return text.starts_with('$') || text.starts_with("0x") || text.starts_with("0X");
}

void CheckInteger(const std::string& text, std::string_view separator) {
    const std::optional<int> value = ParseInteger(text);
    try {
        const int converted = StrToInt(text);
        Require(value == converted, "StrToInt and ParseInteger disagree");
    } catch (const ConversionError& error) {
        Require(!value, "StrToInt refused a text ParseInteger reads");
        Require(error.what() == AsMessage("'" + text + "' is not a valid integer value"),
                "the integer conversion's message is wrong");
    }
    if (!value) return;
    Require(ParseInteger(std::to_string(*value)) == value,
            "an integer printed back does not read as the same integer");
    // A decimal integer is also a decimal number, in any locale.
    if (!IsHexadecimal(text)) {
        Require(ParseFloat(text, separator) == static_cast<double>(*value),
                "a decimal integer does not read as the same floating-point number");
    }
}

// The report format "%5.3f" matches printf's; the result list's general format reads back as the
// value rounded to 15 significant digits.
void CheckFormats(double value, std::string_view separator) {
    Require(FormatFixed3(value) == Printf("%5.3f", value), "\"%5.3f\" differs from printf's");
    if (!std::isfinite(value)) return;
    const std::string general = FormatGeneral(value, separator);
    const std::optional<double> shown = ParseFloat(general, separator);
    // Within 15 significant digits of the largest double the rounding goes past it, and such a
    // text, like any too large for a double, does not convert.
    const double rounded = std::strtod(Printf("%.14e", value).c_str(), nullptr);
    if (std::isinf(rounded)) {
        Require(!shown, "a text beyond the largest double converted");
        return;
    }
    Require(shown.has_value(), "the general format does not read back as a number");
    Require(*shown == rounded, "the general format is not the value to 15 significant digits");
}

void CheckFloat(const std::string& text, std::string_view separator) {
    const std::optional<double> value = ParseFloat(text, separator);
    try {
        const double converted = StrToFloat(text, separator);
        Require(value && SameBits(*value, converted), "StrToFloat and ParseFloat disagree");
    } catch (const ConversionError& error) {
        Require(!value, "StrToFloat refused a text ParseFloat reads");
        Require(error.what() == AsMessage("'" + text + "' is not a valid floating point value"),
                "the floating-point conversion's message is wrong");
    }
    if (!value) return;
    Require(std::isfinite(*value), "a conversion gave a value that is not finite");
    char shortest[64];
    const auto printed = std::to_chars(shortest, shortest + sizeof shortest, *value);
    const std::string back = WithSeparator(std::string(shortest, printed.ptr), separator);
    const std::optional<double> again = ParseFloat(back, separator);
    Require(again && SameBits(*again, *value),
            "a number printed back does not read as the same number");
    CheckFormats(*value, separator);
    CheckFormats(RoundUp4(*value), separator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzInput input(data, size);
    const std::string separator(fuzzing::LocaleSeparator(input.TakeLine()));
    const std::string text(input.Rest());
    CheckInteger(text, separator);
    CheckFloat(text, separator);
    // The text's first bytes as a double, so that the formats also meet infinities, NaNs and
    // every bit pattern the conversions never give.
    if (text.size() >= sizeof(double)) {
        double raw = 0.0;
        std::memcpy(&raw, text.data(), sizeof raw);
        CheckFormats(raw, separator);
    }
    return 0;
}
