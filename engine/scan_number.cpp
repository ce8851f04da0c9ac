// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_number.h"

#include <locale.h>
#include <cstdlib>
#include <string>
#include <system_error>

namespace kelmarin {
namespace {

// Only for values from_chars reports as out of range; strtod_l saturates them as C does.
double SaturatedValue(std::string_view magnitude) {
    // Created once and kept; the "C" locale makes the point the decimal separator whatever locale
    // the process uses.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    // A string_view need not end in a null character, which strtod_l relies on.
    const std::string text(magnitude);
    return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace

std::optional<double> ParseScanNumber(std::string_view token) {
    if (token.size() > MaxNumberLength) return std::nullopt;
    const char* text = token.data();
    const char* end = text + token.size();
    // Taken off first because from_chars accepts no leading plus.
    const bool negative = scan_number::TakeSign(text, end);
    if (!scan_number::StartsNumber(text, end)) return std::nullopt;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(text, end, value);
    // Rejects trailing text such as "1.5x". An out-of-range "1e999" is still consumed whole, so it
    // passes here and saturates to infinity below.
    if (stop != end) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        value = SaturatedValue({text, static_cast<std::size_t>(end - text)});
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace kelmarin
