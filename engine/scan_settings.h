// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings a scan file's steps take, converted once per run; a text that does not convert
// keeps its error, raised only where a step takes the value.

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/analysis_settings.h"

namespace kelmarin {

// Why a setting's text gives no value: a text that is not a number (ConversionError) or a number
// the analysis cannot use (RunError), with the message the user sees.
struct SettingError {
    enum class Kind { Conversion, Unusable };
    Kind kind = Kind::Conversion;
    std::string message;

    [[noreturn]] void Raise() const;
};

// A setting converted once from its text: the value, or the error its conversion gives. The
// error is raised only where a step takes the value, so that a run fails exactly where the text
// would have failed had it been converted there.
template <class T>
class Converted {
public:
    Converted(T value) : content_(value) {}
    Converted(SettingError error) : content_(std::move(error)) {}

    bool Ok() const { return std::holds_alternative<T>(content_); }
    // The value; raises the conversion's error when there is none.
    T Value() const {
        if (const T* value = std::get_if<T>(&content_)) return *value;
        std::get<SettingError>(content_).Raise();
    }

private:
    std::variant<T, SettingError> content_;
};

// The settings each scan file's steps take, converted from the settings' texts once per run (or
// per picture).
struct ScanSettings {
    // The moving average's half-width: an integer, 0 or more.
    Converted<int> HalfWidth = 0;
    bool OxygenChecked = true;
    // Vi and Vf rounded to single precision; converted only with the oxygen setting.
    Converted<float> Vi = 0.0f;
    Converted<float> Vf = 0.0f;
};

Converted<int> ConvertHalfWidth(std::string_view smoothing_text);
// The texts of `settings`, with Vi and Vf read with `decimal_separator`.
ScanSettings ConvertScanSettings(const AnalysisSettings& settings,
                                 std::string_view decimal_separator);

}  // namespace kelmarin
