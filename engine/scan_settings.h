// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings a scan file's steps take, converted once per run; a text that does not convert
// keeps its error, raised only where a step takes the value.

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/analysis_settings.h"
#include "engine/number_text.h"

namespace kelmarin {

// The settings a run converts from a text, in the order it converts them.
enum class SettingName { Replicates, Omit, Smoothing, Vi, Vf };

// A setting's text that is not a number, as its conversion says it, with the setting it is: a
// caller names the field or option by this, never by the message's words.
class SettingNotANumber : public ConversionError {
public:
    SettingNotANumber(const std::string& message, SettingName setting)
        : ConversionError(message), setting_(setting) {}
    SettingName Setting() const { return setting_; }

private:
    SettingName setting_;
};

// Why a setting's text gives no value: a text that is not a number (ConversionError) or a number
// the analysis cannot use (RunError), with the message the user sees.
struct SettingError {
    enum class Kind { Conversion, Unusable };
    Kind kind = Kind::Conversion;
    std::string message;
    SettingName setting = SettingName::Smoothing;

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
    // The error, when there is no value.
    const SettingError* Error() const { return std::get_if<SettingError>(&content_); }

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

// An integer setting's text as StrToInt reads it, whatever its sign.
Converted<int> ConvertInteger(std::string_view text, SettingName setting);
// The smoothing's half-width: an integer, 0 or more.
Converted<int> ConvertHalfWidth(std::string_view smoothing_text);
// The texts of `settings`, with Vi and Vf read with `decimal_separator`.
ScanSettings ConvertScanSettings(const AnalysisSettings& settings,
                                 std::string_view decimal_separator);

}  // namespace kelmarin
