// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/peak_options.h"

#include <algorithm>

#include "engine/analytes.h"
#include "engine/peak_smoothing.h"
#include "engine/quoted_excerpt.h"

namespace kelmarin {
namespace {

// Collects the analyte options as texts and later lays them over a run's settings. Each adding
// method splits its value at the colons, checks the form, and either stores an entry or returns a
// message, with nullopt for success. Nothing is matched between options at that stage, so they can
// be added in any order. ApplyTo must follow the last of them: it appends the peak rows first,
// then looks up each slope and baseline by name among the rows of the settings.
std::vector<std::string> SplitAtColons(std::string_view text) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        // With no colon left, the count is far too large and substr cuts it to the rest of the
        // text. Empty texts are kept: "A::" gives "A", "" and "", and an empty value gives one
        // empty part, so parts[0] exists for every caller.
        parts.emplace_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) return parts;
        start = colon + 1;
    }
}

// A name, or a value holding one, as every message shows it: cut and quoted.
std::string Quoted(std::string_view text) {
    return QuotedName(ShownName(text));
}

std::string Malformed(std::string_view option, std::string_view value, std::string_view form) {
    return "option '" + std::string(option) + "' needs " + std::string(form) + ", not " +
           Quoted(value);
}

}  // namespace

std::optional<std::string> PeakOptions::AddPeak(std::string_view value) {
    const std::vector<std::string> parts = SplitAtColons(value);
    if (parts.size() != 3) return Malformed("--peak", value, "NAME:VI:VF, three texts without ':'");
    if (TrimmedName(parts[0]).empty()) return Malformed("--peak", value, "a NAME before VI:VF");
    // The name is kept with any spaces around it, so the lookups in ApplyTo and ApplyBaseline trim
    // it before comparing. A repeated name is not refused here.
    rows_.push_back({true, parts[0], parts[1], parts[2], {}, {}});
    return std::nullopt;
}

std::optional<std::string> PeakOptions::AddSlope(std::string_view value) {
    const std::vector<std::string> parts = SplitAtColons(value);
    if (parts.size() != 2 && parts.size() != 3)
        return Malformed("--slope", value, "NAME:NA_PER_UM or NAME:NA_PER_UM:ZERO_NA");
    // Stored trimmed, unlike a peak's name, because it is compared directly with OxygenName and
    // with the trimmed row names.
    const std::string name(TrimmedName(parts[0]));
    if (name.empty()) return Malformed("--slope", value, "a NAME before NA_PER_UM");
    if (TrimmedName(parts[1]).empty()) return Malformed("--slope", value, "a slope NA_PER_UM");
    const bool given = std::any_of(slopes_.begin(), slopes_.end(),
                                   [&](const Slope& slope) { return slope.Name == name; });
    if (given) return "option '--slope' is given twice for " + Quoted(name);
    // "A:5" and "A:5:" store the same texts, with an empty zero current.
    slopes_.push_back({name, {parts[1], parts.size() == 3 ? parts[2] : std::string()}});
    return std::nullopt;
}

std::optional<std::string> PeakOptions::AddBaseline(std::string_view value) {
    const std::vector<std::string> parts = SplitAtColons(value);
    constexpr std::string_view Form =
        "NAME:METHOD or NAME:METHOD:LEFT_FROM:LEFT_TO:RIGHT_FROM:RIGHT_TO";
    // The windows come all four or not at all: "A:linear:1:2" has four parts and is refused.
    if (parts.size() != 2 && parts.size() != 6) return Malformed("--baseline", value, Form);
    const std::string name(TrimmedName(parts[0]));
    if (name.empty()) return Malformed("--baseline", value, "a NAME before METHOD");
    // Only the method can be checked now. The windows need the decimal separator and the analyte's
    // Vi and Vf, which ApplyBaseline has.
    if (!BaselineMethodNamed(TrimmedName(parts[1])))
        return Malformed("--baseline", value,
                         "a METHOD of tangent, linear, quadratic, cubic or exponential");
    for (std::size_t i = 2; i < parts.size(); ++i) {
        if (TrimmedName(parts[i]).empty())
            return Malformed("--baseline", value, "four window potentials after METHOD");
    }
    const bool given = std::any_of(baselines_.begin(), baselines_.end(),
                                   [&](const Baseline& baseline) { return baseline.Name == name; });
    if (given) return "option '--baseline' is given twice for " + Quoted(name);
    BaselineTexts texts;
    texts.Method = parts[1];
    if (parts.size() == 6) {
        texts.LeftFromText = parts[2];
        texts.LeftToText = parts[3];
        texts.RightFromText = parts[4];
        texts.RightToText = parts[5];
    }
    baselines_.push_back({name, std::move(texts)});
    return std::nullopt;
}

std::optional<std::string> PeakOptions::SetPeakSmoothing(std::string_view value) {
    const std::vector<std::string> parts = SplitAtColons(value);
    PeakSmoothingTexts texts;
    texts.Method = parts[0];
    if (parts.size() == 3) {
        texts.HalfWidthText = parts[1];
        texts.OrderText = parts[2];
    }
    std::string problem;
    // The part count must suit the method: "moving:3" has two parts where one is needed, and
    // "savitzky-golay" alone has one where three are needed.
    const bool whole = parts.size() == (texts.Method == "savitzky-golay" ? 3u : 1u);
    if (!whole || !ConvertPeakSmoothing(texts, problem))
        return Malformed("--peak-smoothing", value,
                         "moving, none or savitzky-golay:HALF:ORDER, HALF from 1 to 5000 and "
                         "ORDER from 0 to 2 HALF");
    // Tested after the form, so a malformed second value gets the message about its form. The
    // first setting stays in either case.
    if (smoothing_) return std::string("option '--peak-smoothing' is given twice");
    smoothing_ = texts;
    return std::nullopt;
}

std::optional<std::string> PeakOptions::ApplyBaseline(AnalysisSettings& settings,
                                                      const Baseline& baseline,
                                                      std::string_view decimal_separator) const {
    BaselineTexts* texts = nullptr;
    std::string_view vi;
    std::string_view vf;
    // Oxygen has no row in OtherPeaks; its potentials and baseline are fields of the settings
    // themselves.
    if (baseline.Name == OxygenName) {
        if (!settings.OxygenChecked)
            return "option '--baseline' names O2, which --no-oxygen leaves unmeasured";
        texts = &settings.OxygenBaseline;
        vi = settings.ViText;
        vf = settings.VfText;
    } else {
        const auto row = std::find_if(
            settings.OtherPeaks.begin(), settings.OtherPeaks.end(),
            [&](const PeakRowTexts& peak) { return TrimmedName(peak.Name) == baseline.Name; });
        if (row == settings.OtherPeaks.end())
            return "option '--baseline' names " + Quoted(baseline.Name) +
                   ", which no --peak measures";
        // The pointer and the two views refer into the settings, so OtherPeaks must not grow while
        // they are in use.
        texts = &row->Baseline;
        vi = row->ViText;
        vf = row->VfText;
    }
    *texts = baseline.Texts;
    // An analyte whose Vi or Vf is not a number is not measured at all, which the run says.
    const std::optional<float> vi_value = ConvertPotential(vi, decimal_separator);
    const std::optional<float> vf_value = ConvertPotential(vf, decimal_separator);
    // The baseline is already stored by now; only the check of its windows is skipped.
    if (!vi_value || !vf_value) return std::nullopt;
    std::string problem;
    // Called for its check alone: the converted result is dropped, and a non-empty problem means
    // failure.
    ConvertBaseline(*texts, *vi_value, *vf_value, decimal_separator, problem);
    if (!problem.empty())
        return "option '--baseline' for " + Quoted(baseline.Name) + ": " + problem;
    return std::nullopt;
}

std::optional<std::string> PeakOptions::ApplyTo(AnalysisSettings& settings,
                                                std::string_view decimal_separator) const {
    // Comes before the lookups, which would otherwise miss these rows. A second call on the same
    // settings would append them again.
    settings.OtherPeaks.insert(settings.OtherPeaks.end(), rows_.begin(), rows_.end());
    // Without the option, the smoothing already in the settings stays.
    if (smoothing_) settings.PeakSmoothing = *smoothing_;
    for (const Slope& slope : slopes_) {
        if (slope.Name == OxygenName) {
            if (!settings.OxygenChecked)
                return "option '--slope' calibrates O2, which --no-oxygen leaves unmeasured";
            settings.OxygenCalibration = slope.Texts;
            continue;
        }
        // The first row of that name: the engine refuses any later one as a duplicate.
        const auto row = std::find_if(
            settings.OtherPeaks.begin(), settings.OtherPeaks.end(),
            [&](const PeakRowTexts& peak) { return TrimmedName(peak.Name) == slope.Name; });
        if (row == settings.OtherPeaks.end())
            return "option '--slope' names " + Quoted(slope.Name) + ", which no --peak measures";
        row->Calibration = slope.Texts;
    }
    for (const Baseline& baseline : baselines_) {
        // The first error ends the work, and the settings keep whatever was applied before it.
        if (auto error = ApplyBaseline(settings, baseline, decimal_separator)) return error;
    }
    return std::nullopt;
}

}  // namespace kelmarin
