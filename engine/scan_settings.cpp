// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_settings.h"

#include "engine/number_text.h"
#include "engine/run_error.h"

namespace kelmarin {
namespace {

Converted<float> ConvertWindowSetting(std::string_view text, std::string_view decimal_separator) {
    try {
        return static_cast<float>(StrToFloat(text, decimal_separator));
    } catch (const ConversionError& error) {
        return SettingError{SettingError::Kind::Conversion, error.what()};
    }
}

}  // namespace

void SettingError::Raise() const {
    if (kind == Kind::Conversion) throw ConversionError(message);
    throw RunError(message);
}

Converted<int> ConvertHalfWidth(std::string_view smoothing_text) {
    int half_width = 0;
    try {
        half_width = StrToInt(smoothing_text);
    } catch (const ConversionError& error) {
        return SettingError{SettingError::Kind::Conversion, error.what()};
    }
    if (half_width < 0) {
        return SettingError{SettingError::Kind::Unusable,
                            "The smoothing half-width '" + std::string(smoothing_text) +
                                "' is negative; it must be 0 or more."};
    }
    return half_width;
}

ScanSettings ConvertScanSettings(const AnalysisSettings& settings,
                                 std::string_view decimal_separator) {
    ScanSettings converted;
    converted.HalfWidth = ConvertHalfWidth(settings.SmoothingText);
    converted.OxygenChecked = settings.OxygenChecked;
    if (settings.OxygenChecked) {
        converted.Vi = ConvertWindowSetting(settings.ViText, decimal_separator);
        converted.Vf = ConvertWindowSetting(settings.VfText, decimal_separator);
    }
    return converted;
}

}  // namespace kelmarin
