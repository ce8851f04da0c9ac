// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/quality_flags.h"

#include <array>

namespace kelmarin {
namespace {

// Gives each quality flag its table code and its wording, and turns a set of flags into joined
// text. Texts is indexed by a flag's numeric value, and its size also sets how far AllQualityFlags
// counts. List filters that sequence by membership, and FlagCodes and FlagMeanings walk List, so
// their output follows the enum's order, whatever order the flags were added in.
struct FlagText {
    std::string_view code;
    std::string_view meaning;
};

// In the order of QualityFlag. The codes go into tables that scripts read: never change one.
constexpr std::array<FlagText, 21> Texts = {{
    {"vi-no-step", "no falling step in the Vi window, a fallback chose the minimum"},
    {"vf-no-step", "no falling step in the Vf window, a fallback chose the maximum"},
    {"no-point", "a fallback chose no point, so the value is not a measurement"},
    {"negative", "the peak height is negative"},
    {"vi-window-empty", "the Vi window holds no point of the scan"},
    {"vf-window-empty", "the Vf window holds no point of the scan"},
    {"vi-above-vf", "Vi is above Vf"},
    {"not-finite", "a potential, a current or the height is not a finite number"},
    {"window-past-data", "the measurement read past the scan's last smoothed point"},
    {"unsmoothed-point",
     "a chosen point lies among the scan's first or last h points, not a full mean"},
    {"absurd-current", "a current the measurement reads is 1 A or more in size, or not a number"},
    {"edge-extremum",
     "a chosen point is on its window's edge: the peak may lie outside the window"},
    {"edge-peak",
     "the highest point above the baseline is on the peak region's edge: the peak may lie "
     "outside it"},
    {"below-detection", "the height above the baseline is under three times the noise"},
    {"baseline-fit",
     "a background window holds too few points or the baseline could not be fitted, so "
     "nothing is measured above it"},
    {"wide-smoothing", "the smoothing half-width reaches past half the scan's points"},
    {"irregular-data", "the data lines do not hold two numbers each"},
    {"not-scan-in-sample", "a file that is not a scan file takes a replicate's place"},
    {"flagged-replicate", "a kept replicate is flagged"},
    {"few-replicates", "fewer kept replicates than the settings ask for"},
    {"no-statistics", "the replicate and omit counts leave fewer than two replicates to average"},
}};

// Compares the count alone: the last flag is 20, plus 1 makes 21. Swapped entries would still
// compile and give two flags each other's text, and a missing entry would leave an empty text at
// the end. A flag added after NoStatistics needs this line changed too.
static_assert(Texts.size() == static_cast<std::size_t>(QualityFlag::NoStatistics) + 1,
              "one text for every flag");

// There is no range check, so the flag must be one of the enumerators.
const FlagText& TextOf(QualityFlag flag) {
    return Texts[static_cast<std::size_t>(flag)];
}

}  // namespace

std::vector<QualityFlag> QualityFlags::List() const {
    std::vector<QualityFlag> flags;
    for (QualityFlag flag : AllQualityFlags()) {
        if (Has(flag)) flags.push_back(flag);
    }
    return flags;
}

std::string_view FlagCode(QualityFlag flag) {
    return TextOf(flag).code;
}

std::string_view FlagMeaning(QualityFlag flag) {
    return TextOf(flag).meaning;
}

std::string FlagCodes(QualityFlags flags) {
    std::string codes;
    for (QualityFlag flag : flags.List()) {
        // Written before each code but the first: NegativeHeight and ViNoFallingStep, added in
        // that order, give "vi-no-step;negative".
        if (!codes.empty()) codes += ';';
        codes += FlagCode(flag);
    }
    return codes;
}

std::string FlagMeanings(QualityFlags flags) {
    std::string meanings;
    for (QualityFlag flag : flags.List()) {
        if (!meanings.empty()) meanings += "; ";
        meanings += FlagMeaning(flag);
    }
    return meanings;
}

std::vector<QualityFlag> AllQualityFlags() {
    std::vector<QualityFlag> flags;
    // The cast relies on the enumerators running from 0 without gaps; an explicit value in the
    // enum would break it.
    for (std::size_t k = 0; k < Texts.size(); ++k) flags.push_back(static_cast<QualityFlag>(k));
    return flags;
}

}  // namespace kelmarin
