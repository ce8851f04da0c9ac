#pragma once

#include <optional>
#include <string_view>

namespace kelmarin {

// A number of the data section: an optional sign, digits with an optional decimal point and
// fraction, an optional exponent, and nothing else. Values beyond the range of a double become
// infinite or zero, as strtod gives them.
std::optional<double> ParseScanNumber(std::string_view token);

}  // namespace kelmarin
