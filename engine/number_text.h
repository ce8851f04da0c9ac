// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings' texts read as numbers, with the messages the user gets for a text that is not
// one, and the decimal separator of the user's locale.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelmarin {

// Raised when a text typed by the user does not read as a number. The message names the text
// exactly as it stands.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Leading blanks, an optional sign, then decimal digits or a hexadecimal number after "$" or
// "0x", and nothing else, within the signed 32-bit range.
std::optional<int> ParseInteger(std::string_view text);

// Optional blanks around an optional sign, digits with an optional fraction after
// `decimal_separator`, and an optional exponent. Values too large for a double do not convert.
std::optional<double> ParseFloat(std::string_view text, std::string_view decimal_separator);

// As above, raising ConversionError with "'text' is not a valid integer value" or
// "'text' is not a valid floating point value".
int StrToInt(std::string_view text);
double StrToFloat(std::string_view text, std::string_view decimal_separator);

// The decimal separator of the process's current C locale (set from the environment by
// setlocale(LC_ALL, "")).
std::string UserDecimalSeparator();

}  // namespace kelmarin
