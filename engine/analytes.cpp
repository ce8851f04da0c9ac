// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/analytes.h"

#include <algorithm>
#include <cmath>

#include "engine/number_text.h"
#include "engine/quoted_excerpt.h"

namespace kelmarin {
namespace {

class Chooser {
public:
    Chooser(const AnalysisSettings& settings, std::string_view decimal_separator)
        : settings_(settings), separator_(decimal_separator) {}

    AnalyteChoice Choose() {
        if (settings_.OxygenChecked) AddOxygen();
        for (const PeakRowTexts& row : settings_.OtherPeaks) {
            if (row.Checked) AddRow(row);
        }
        return std::move(choice_);
    }

private:
    // Vi and Vf that do not convert stop the run at its first scan file; until then they are 0.
    void AddOxygen() {
        Analyte oxygen;
        oxygen.Name = OxygenName;
        oxygen.IsOxygen = true;
        oxygen.Vi = static_cast<float>(ParseFloat(settings_.ViText, separator_).value_or(0.0));
        oxygen.Vf = static_cast<float>(ParseFloat(settings_.VfText, separator_).value_or(0.0));
        oxygen.Calibrated = TakeCalibration(oxygen.Name, settings_.OxygenCalibration);
        choice_.Analytes.push_back(std::move(oxygen));
    }

    void AddRow(const PeakRowTexts& row) {
        const std::string name(TrimmedName(row.Name));
        if (name.empty()) return Refuse("A ticked peak row", "it has no name");
        if (Taken(name)) return Refuse(QuotedName(name), "another row has that name");
        const std::optional<float> vi = Potential(row.ViText);
        if (!vi) return Refuse(QuotedName(name), "its Vi " + QuotedName(row.ViText) + NotANumber);
        const std::optional<float> vf = Potential(row.VfText);
        if (!vf) return Refuse(QuotedName(name), "its Vf " + QuotedName(row.VfText) + NotANumber);
        Analyte analyte;
        analyte.Name = name;
        analyte.Vi = *vi;
        analyte.Vf = *vf;
        analyte.Calibrated = TakeCalibration(name, row.Calibration);
        choice_.Analytes.push_back(std::move(analyte));
    }

    std::optional<Calibration> TakeCalibration(const std::string& name,
                                               const CalibrationTexts& texts) {
        if (TrimmedName(texts.SlopeText).empty()) {
            if (!TrimmedName(texts.ZeroText).empty())
                Note(QuotedName(name) +
                     ": its calibration has a zero current but no slope; it "
                     "is shown in nA only.");
            return std::nullopt;
        }
        const std::optional<double> slope = ParseFloat(texts.SlopeText, separator_);
        if (!slope || *slope == 0.0 || !std::isfinite(*slope)) {
            Note(QuotedName(name) + ": its calibration slope " + QuotedName(texts.SlopeText) +
                 " is not a number other than 0; it is shown in nA only.");
            return std::nullopt;
        }
        std::optional<double> zero = 0.0;
        if (!TrimmedName(texts.ZeroText).empty()) zero = ParseFloat(texts.ZeroText, separator_);
        if (!zero || !std::isfinite(*zero)) {
            Note(QuotedName(name) + ": its calibration zero " + QuotedName(texts.ZeroText) +
                 NotANumber + "; it is shown in nA only.");
            return std::nullopt;
        }
        return Calibration{*slope, *zero};
    }

    std::optional<float> Potential(std::string_view text) const {
        const std::optional<double> value = ParseFloat(text, separator_);
        if (!value) return std::nullopt;
        return static_cast<float>(*value);
    }

    bool Taken(const std::string& name) const {
        return std::any_of(choice_.Analytes.begin(), choice_.Analytes.end(),
                           [&](const Analyte& analyte) { return analyte.Name == name; }) ||
               (!settings_.OxygenChecked && name == OxygenName);
    }

    void Refuse(const std::string& row, const std::string& reason) {
        Note(row + " is not measured: " + reason + ".");
    }
    void Note(std::string problem) { choice_.Problems.push_back(std::move(problem)); }

    static constexpr const char* NotANumber = " is not a number";

    const AnalysisSettings& settings_;
    std::string_view separator_;
    AnalyteChoice choice_;
};

}  // namespace

std::string_view TrimmedName(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool AnalyteChoice::NeedsPeaksTable() const {
    return std::any_of(Analytes.begin(), Analytes.end(), [](const Analyte& analyte) {
        return !analyte.IsOxygen || analyte.Calibrated.has_value();
    });
}

AnalyteChoice ChooseAnalytes(const AnalysisSettings& settings, std::string_view decimal_separator) {
    return Chooser(settings, decimal_separator).Choose();
}

double Concentration(double height, const Calibration& calibration) {
    return static_cast<double>(
        (static_cast<long double>(height) - static_cast<long double>(calibration.Zero)) /
        static_cast<long double>(calibration.Slope));
}

}  // namespace kelmarin
