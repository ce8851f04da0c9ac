// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/analytes.h"

#include <algorithm>
#include <cmath>

#include "engine/number_text.h"
#include "engine/quoted_excerpt.h"

namespace kelmarin {
namespace {

// A name or a text the user typed, as a message shows it: cut and quoted, so that neither a
// name of any length nor its control bytes reach the terminal or the error box whole.
std::string Quoted(std::string_view text) {
    return QuotedName(ShownName(text));
}

// A text that converted holds a digit other than 0 before its exponent: it stands for a value
// other than 0, whatever it became.
bool NonzeroText(std::string_view text) {
    // Cutting at the exponent keeps its digits from counting: "0e5" leaves "0" and is zero, while
    // "1e-400" leaves "1" and is not. Without an exponent the whole text is searched.
    const std::string_view mantissa = text.substr(0, text.find_first_of("eE"));
    return mantissa.find_first_of("123456789") != std::string_view::npos;
}

// Builds one AnalyteChoice from the settings, gathering the accepted analytes and a message for
// each text it had to turn down. It keeps a reference to the settings and a view of the separator,
// so both must outlive it.
class Chooser {
public:
    Chooser(const AnalysisSettings& settings, std::string_view decimal_separator)
        : settings_(settings), separator_(decimal_separator) {}

    AnalyteChoice Choose() {
        // Oxygen goes in before the rows, so it is first in the list whenever it is ticked, and
        // the ticked rows follow in table order.
        if (settings_.OxygenChecked) AddOxygen();
        for (const PeakRowTexts& row : settings_.OtherPeaks) {
            if (row.Checked) AddRow(row);
        }
        // Moves the result out, so a Chooser serves for one call.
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
        // Needs Vi and Vf already set, because the default background windows are placed from
        // them.
        oxygen.Baseline = TakeBaseline(oxygen.Name, settings_.OxygenBaseline, oxygen.Vi, oxygen.Vf);
        choice_.Analytes.push_back(std::move(oxygen));
    }

    void AddRow(const PeakRowTexts& row) {
        // The name is compared and stored without its outer blanks, so " O2 " is caught as the
        // reserved name too.
        const std::string name(TrimmedName(row.Name));
        if (name.empty()) return Refuse("A ticked peak row", "it has no name");
        // Holds even when oxygen is not ticked.
        if (name == OxygenName) return Refuse(Quoted(name), "the name O2 is reserved for oxygen");
        // Looks at accepted analytes alone: of two good rows with one name the first wins, but a
        // row refused for its Vi leaves the name free for a later one.
        if (Taken(name)) return Refuse(Quoted(name), "another row has that name");
        const std::optional<float> vi = Potential(row.ViText);
        if (!vi) return Refuse(Quoted(name), "its Vi " + Quoted(row.ViText) + NotANumber);
        const std::optional<float> vf = Potential(row.VfText);
        if (!vf) return Refuse(Quoted(name), "its Vf " + Quoted(row.VfText) + NotANumber);
        Analyte analyte;
        analyte.Name = name;
        analyte.Vi = *vi;
        analyte.Vf = *vf;
        // From here on the row is kept: a bad calibration or baseline adds a message and is left
        // out, while the peak is still measured.
        analyte.Calibrated = TakeCalibration(name, row.Calibration);
        analyte.Baseline = TakeBaseline(name, row.Baseline, analyte.Vi, analyte.Vf);
        choice_.Analytes.push_back(std::move(analyte));
    }

    std::optional<Calibration> TakeCalibration(const std::string& name,
                                               const CalibrationTexts& texts) {
        // No slope means no calibration, which is silent unless a zero current was typed, since
        // that text would otherwise be dropped unnoticed.
        if (TrimmedName(texts.SlopeText).empty()) {
            if (!TrimmedName(texts.ZeroText).empty())
                Note(Quoted(name) +
                     ": its calibration has a zero current but no slope; it "
                     "is shown in nA only.");
            return std::nullopt;
        }
        // A slope too small for a normal double would make 1/slope, and so every
        // concentration, overflow to infinity.
        const std::optional<double> slope = ParseFloat(texts.SlopeText, separator_);
        // FP_NORMAL also rules out 0, infinity and NaN. A negative slope passes.
        if (!slope || std::fpclassify(*slope) != FP_NORMAL) {
            Note(Quoted(name) + ": its calibration slope " + Quoted(texts.SlopeText) +
                 " is not a number other than 0; it is shown in nA only.");
            return std::nullopt;
        }
        // Zero stands for an empty text. A typed text replaces it entirely, so one that does not
        // convert leaves the optional empty and is refused below rather than read as 0.
        std::optional<double> zero = 0.0;
        if (!TrimmedName(texts.ZeroText).empty()) zero = ParseFloat(texts.ZeroText, separator_);
        if (!zero || !std::isfinite(*zero)) {
            Note(Quoted(name) + ": its calibration zero " + Quoted(texts.ZeroText) + NotANumber +
                 "; it is shown in nA only.");
            return std::nullopt;
        }
        return Calibration{*slope, *zero};
    }

    std::optional<BaselineSetting> TakeBaseline(const std::string& name, const BaselineTexts& texts,
                                                float vi, float vf) {
        std::string problem;
        // An empty result has two meanings, told apart by `problem`: still empty when no method
        // was chosen, filled when the texts were refused. Only the second is reported.
        std::optional<BaselineSetting> setting =
            ConvertBaseline(texts, vi, vf, separator_, problem);
        if (!problem.empty())
            Note(Quoted(name) + ": " + problem + "; it is measured without a baseline.");
        return setting;
    }

    std::optional<float> Potential(std::string_view text) const {
        return ConvertPotential(text, separator_);
    }

    bool Taken(const std::string& name) const {
        return std::any_of(choice_.Analytes.begin(), choice_.Analytes.end(),
                           [&](const Analyte& analyte) { return analyte.Name == name; });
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

// Converts by way of double and refuses what a float cannot hold. "1e39" becomes infinity and is
// refused; "1e-50" becomes 0 although its text has a nonzero digit, and is refused as well; "0.0"
// passes as a true zero.
std::optional<float> ConvertPotential(std::string_view text, std::string_view separator) {
    const std::optional<double> value = ParseFloat(text, separator);
    if (!value) return std::nullopt;
    const auto potential = static_cast<float>(*value);
    if (std::isinf(potential)) return std::nullopt;
    if (std::fpclassify(potential) != FP_NORMAL && NonzeroText(text)) return std::nullopt;
    return potential;
}

// Returns nothing and leaves `problem` alone when the method is blank; returns nothing with
// `problem` set when a text is wrong. The caller passes `problem` in empty.
std::optional<BaselineSetting> ConvertBaseline(const BaselineTexts& texts, float vi, float vf,
                                               std::string_view decimal_separator,
                                               std::string& problem) {
    const std::string_view method_name = TrimmedName(texts.Method);
    if (method_name.empty()) return std::nullopt;
    const std::optional<BaselineMethod> method = BaselineMethodNamed(method_name);
    if (!method) {
        problem = "its baseline method " + Quoted(texts.Method) +
                  " is not tangent, linear, quadratic, cubic or exponential";
        return std::nullopt;
    }
    // Starts from the defaults so that each bound can be overridden by itself. With Vi 0.17 and Vf
    // 0.66 they are about 0.02 to 0.32 V and 0.81 to 0.96 V.
    BaselineSetting setting{*method, DefaultLeftWindow(vi), DefaultRightWindow(vf)};
    // Pairs each text with the field of `setting` it overrides; the loop writes through these
    // pointers, so `setting` must stay in place until it ends.
    const std::pair<const std::string*, float*> bounds[] = {
        {&texts.LeftFromText, &setting.Left.From},
        {&texts.LeftToText, &setting.Left.To},
        {&texts.RightFromText, &setting.Right.From},
        {&texts.RightToText, &setting.Right.To}};
    for (const auto& [text, bound] : bounds) {
        if (TrimmedName(*text).empty()) continue;
        const std::optional<float> potential = ConvertPotential(*text, decimal_separator);
        if (!potential) {
            problem = "its background window potential " + Quoted(*text) + " is not a number";
            return std::nullopt;
        }
        *bound = *potential;
    }
    // Checked after typed and default bounds are merged, as the two can clash: a left end typed as
    // 0.9 overlaps a default right window starting at 0.81.
    problem = BaselineWindowsProblem(setting);
    if (!problem.empty()) return std::nullopt;
    return setting;
}

std::string BaselineWindowsProblem(const BaselineSetting& setting) {
    // Written as a negated "less than" so that equal bounds, reversed bounds and NaN are all
    // refused.
    if (!(setting.Left.From < setting.Left.To))
        return "its left background window ends where it starts";
    if (!(setting.Right.From < setting.Right.To))
        return "its right background window ends where it starts";
    // Reached once both windows are known to run upwards. Windows that merely touch, one ending at
    // 0.5 and the other starting there, count as overlapping.
    if (!(setting.Lower().To < setting.Upper().From)) return "its background windows overlap";
    return "";
}

bool AnyBaseline(const std::vector<Analyte>& analytes) {
    return std::any_of(analytes.begin(), analytes.end(),
                       [](const Analyte& analyte) { return analyte.Baseline.has_value(); });
}

// Strips spaces and tabs, no other characters, and returns a view into the caller's text, which
// must outlive it. A text of blanks alone comes back empty.
std::string_view TrimmedName(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// False for plain oxygen alone and for an empty list; a single other analyte, calibration or
// baseline is enough to make it true.
bool AnalyteChoice::NeedsPeaksTable() const {
    return std::any_of(Analytes.begin(), Analytes.end(), [](const Analyte& analyte) {
        return !analyte.IsOxygen || analyte.Calibrated.has_value() || analyte.Baseline.has_value();
    });
}

AnalyteChoice ChooseAnalytes(const AnalysisSettings& settings, std::string_view decimal_separator) {
    return Chooser(settings, decimal_separator).Choose();
}

// Inverts the calibration line: a height of 12 nA with a zero of 2 nA and a slope of 5 nA per uM
// gives (12 - 2) / 5 = 2 uM. The slope must not be 0, which TakeCalibration ensures. Both steps
// run in long double, and the result is narrowed to double once, at the end.
double Concentration(double height, const Calibration& calibration) {
    return static_cast<double>(
        (static_cast<long double>(height) - static_cast<long double>(calibration.Zero)) /
        static_cast<long double>(calibration.Slope));
}

}  // namespace kelmarin
