// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/peak_options.h"

#include <algorithm>

#include "engine/analytes.h"
#include "engine/quoted_excerpt.h"

namespace kelmarin {
namespace {

std::vector<std::string> SplitAtColons(std::string_view text) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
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
    rows_.push_back({true, parts[0], parts[1], parts[2], {}});
    return std::nullopt;
}

std::optional<std::string> PeakOptions::AddSlope(std::string_view value) {
    const std::vector<std::string> parts = SplitAtColons(value);
    if (parts.size() != 2 && parts.size() != 3)
        return Malformed("--slope", value, "NAME:NA_PER_UM or NAME:NA_PER_UM:ZERO_NA");
    const std::string name(TrimmedName(parts[0]));
    if (name.empty()) return Malformed("--slope", value, "a NAME before NA_PER_UM");
    if (TrimmedName(parts[1]).empty()) return Malformed("--slope", value, "a slope NA_PER_UM");
    const bool given = std::any_of(slopes_.begin(), slopes_.end(),
                                   [&](const Slope& slope) { return slope.Name == name; });
    if (given) return "option '--slope' is given twice for " + Quoted(name);
    slopes_.push_back({name, {parts[1], parts.size() == 3 ? parts[2] : std::string()}});
    return std::nullopt;
}

std::optional<std::string> PeakOptions::ApplyTo(AnalysisSettings& settings) const {
    settings.OtherPeaks.insert(settings.OtherPeaks.end(), rows_.begin(), rows_.end());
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
    return std::nullopt;
}

}  // namespace kelmarin
