// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers as the outputs write them: "%5.3f" with a "." in every locale, the rounded value the
// reports, plot labels and profile share, and the result list's general format.

#include <string>
#include <string_view>

namespace kelmarin {

// printf's "%5.3f" with a "." whatever the process locale.
void AppendFixed3(std::string& out, double value);
std::string FormatFixed3(double value);

// A measured value as every report, plot label and profile shows it: rounded up to four decimals
// (RoundUp4), then written with "%5.3f".
void AppendReportedText(std::string& out, double value);
std::string ReportedText(double value);

// The result list's general format: rounded to 15 significant digits, fixed notation, no
// trailing zeros and no separator after a whole number. Negative zero shows as "0".
std::string FormatGeneral(double value, std::string_view decimal_separator);

}  // namespace kelmarin
