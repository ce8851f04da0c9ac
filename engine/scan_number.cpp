#include "scan_number.h"

#include <locale.h>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace kelmarin {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only for values from_chars reports as out of range; strtod_l saturates them as C does.
double SaturatedValue(std::string_view magnitude) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string text(magnitude);
    return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace

std::optional<double> ParseScanNumber(std::string_view token) {
    bool negative = false;
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and a second sign; none of them is a number here.
    if (token.empty() || !(IsDigit(token.front()) || token.front() == '.')) return std::nullopt;
    double value = 0.0;
    const char* end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, value);
    if (stop != end) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        value = SaturatedValue(token);
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace kelmarin
