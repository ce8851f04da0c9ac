// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run_environment.h"

#include <array>
#include <ctime>

#include "engine/number_text.h"

namespace kelmarin {

// Gathers the locale's decimal separator and a clock function for a run; the time is read when the
// run calls time_of_day, not here.
RunEnvironment RunEnvironment::FromUserLocale() {
    RunEnvironment environment;
    environment.decimal_separator = UserDecimalSeparator();
    environment.time_of_day = LocalTimeOfDay;
    return environment;
}

std::string LocalTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return {};
    std::array<char, 64> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%X", &local);
    // strftime returns 0 when the text does not fit, which gives an empty string.
    return std::string(text.data(), length);
}

}  // namespace kelmarin
