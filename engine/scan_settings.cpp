// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_settings.h"

#include "engine/number_text.h"
#include "engine/run_error.h"

namespace kelmarin {
namespace {

// Turns the texts of the analysis settings into typed values, holding back failures instead of
// throwing them at once. ConvertScanSettings runs the conversions, and a ConversionError caught on
// the way becomes a SettingError stored in place of the value. That error surfaces when
// Converted::Value() is called and Raise turns it back into an exception chosen by its kind.
Converted<float> ConvertWindowSetting(std::string_view text, std::string_view decimal_separator,
                                      SettingName setting) {
    try {
        return static_cast<float>(StrToFloat(text, decimal_separator));
    } catch (const ConversionError& error) {
        return SettingError{SettingError::Kind::Conversion, error.what(), setting};
    }
}

}  // namespace

void SettingError::Raise() const {
    // SettingNotANumber derives from ConversionError, so a handler for the base type still catches
    // it.
    if (kind == Kind::Conversion) throw SettingNotANumber(message, setting);
    throw RunError(message);
}

Converted<int> ConvertInteger(std::string_view text, SettingName setting) {
    try {
        return StrToInt(text);
    } catch (const ConversionError& error) {
        return SettingError{SettingError::Kind::Conversion, error.what(), setting};
    }
}

Converted<int> ConvertHalfWidth(std::string_view smoothing_text) {
    const Converted<int> number = ConvertInteger(smoothing_text, SettingName::Smoothing);
    if (!number.Ok()) return number;
    const int half_width = number.Value();
    // "-1" converts without error, so the sign needs its own test and its own kind. 0 passes and
    // gives windows of 2 * 0 + 1 = 1 point.
    if (half_width < 0) {
        return SettingError{SettingError::Kind::Unusable,
                            "The smoothing half-width '" + std::string(smoothing_text) +
                                "' is negative; it must be 0 or more.",
                            SettingName::Smoothing};
    }
    return half_width;
}

ScanSettings ConvertScanSettings(const AnalysisSettings& settings,
                                 std::string_view decimal_separator) {
    ScanSettings converted;
    converted.HalfWidth = ConvertHalfWidth(settings.SmoothingText);
    converted.OxygenChecked = settings.OxygenChecked;
    // With oxygen off, Vi and Vf stay 0.0f and a bad text in them cannot stop the run.
    if (settings.OxygenChecked) {
        converted.Vi = ConvertWindowSetting(settings.ViText, decimal_separator, SettingName::Vi);
        converted.Vf = ConvertWindowSetting(settings.VfText, decimal_separator, SettingName::Vf);
    }
    return converted;
}

}  // namespace kelmarin
