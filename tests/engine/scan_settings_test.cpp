// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/number_text.h"
#include "engine/run_error.h"

namespace kelmarin {
namespace {

// Runs a table of edited settings through ConvertScanSettings and checks what comes out when one
// converted field is taken: its value as text, or the message of the error it raises. Each case
// edits a fresh AnalysisSettings, converts it with its own decimal separator and picks the
// half-width or one of the two float windows. Taken folds value and exception into one string and
// a Raises tag, so the same two comparisons serve every row. The conversion runs outside the try
// block, so an error thrown there, and not on Value(), fails the test.
enum class Raises { Nothing, Conversion, Unusable };

// What taking a converted value does: the value, or the error and its message.
template <class T>
std::string Taken(const Converted<T>& converted, Raises& raised) {
    // Set first because a successful take writes it nowhere else; a tag left by an earlier call
    // would otherwise survive.
    raised = Raises::Nothing;
    try {
        // An integer half-width gives plain digits, such as "10" for "$A", while a float gets six
        // decimals, so 0.66f is compared as "0.660000".
        return std::to_string(converted.Value());
    } catch (const ConversionError& error) {
        raised = Raises::Conversion;
        return error.what();
    } catch (const RunError& error) {
        raised = Raises::Unusable;
        return error.what();
    }
}

TEST(ScanSettings, EachTextGivesItsValueOrTheErrorItsConversionRaises) {
    struct Case {
        std::string name;
        std::function<void(AnalysisSettings&)> edit;
        std::string separator;
        std::function<const Converted<float>*(const ScanSettings&)> setting;  // null: half-width
        Raises raises;
        std::string taken;
    };
    // The half-width is not a Converted<float>, so this pointer type cannot name it; null sends
    // the loop to HalfWidth instead.
    const auto half_width = [](const ScanSettings&) -> const Converted<float>* { return nullptr; };
    // The pointer leads into the ScanSettings passed in, so it is valid only while that object
    // lives.
    const auto vi = [](const ScanSettings& s) { return &s.Vi; };
    const auto vf = [](const ScanSettings& s) { return &s.Vf; };
    const std::vector<Case> cases = {
        {"the default half-width", [](AnalysisSettings&) {}, ".", half_width, Raises::Nothing, "9"},
        {"a half-width in hexadecimal", [](AnalysisSettings& s) { s.SmoothingText = "$A"; }, ".",
         half_width, Raises::Nothing, "10"},
        {"a half-width that is no integer", [](AnalysisSettings& s) { s.SmoothingText = "9.5"; },
         ".", half_width, Raises::Conversion, "'9.5' is not a valid integer value"},
        {"a negative half-width", [](AnalysisSettings& s) { s.SmoothingText = "-1"; }, ".",
         half_width, Raises::Unusable,
         "The smoothing half-width '-1' is negative; it must be 0 or more."},
        {"Vi rounded to single precision", [](AnalysisSettings& s) { s.ViText = "0.1"; }, ".", vi,
         Raises::Nothing, std::to_string(0.1f)},
        {"Vf with the locale's separator", [](AnalysisSettings& s) { s.VfText = "0,66"; }, ",", vf,
         Raises::Nothing, std::to_string(0.66f)},
        {"Vf with the other separator", [](AnalysisSettings& s) { s.VfText = "0,66"; }, ".", vf,
         Raises::Conversion, "'0,66' is not a valid floating point value"},
        {"a Vi that is no number, oxygen not ticked: never read",
         [](AnalysisSettings& s) {
             s.ViText = "x";
             s.OxygenChecked = false;
         },
         ".", vi, Raises::Nothing, std::to_string(0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisSettings settings;
        c.edit(settings);
        const ScanSettings converted = ConvertScanSettings(settings, c.separator);
        Raises raised = Raises::Nothing;
        const Converted<float>* window = c.setting(converted);
        const std::string taken =
            window == nullptr ? Taken(converted.HalfWidth, raised) : Taken(*window, raised);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(raised, c.raises);
        // Asking again raises the same again: the error is kept, not spent.
        Raises again = Raises::Nothing;
        EXPECT_EQ(window == nullptr ? Taken(converted.HalfWidth, again) : Taken(*window, again),
                  c.taken);
        EXPECT_EQ(again, c.raises);
    }
}

}  // namespace
}  // namespace kelmarin
