// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch tool's --peak, --slope, --baseline and --peak-smoothing options, which give a run the
// analytes, calibrations and baselines the desktop program's peak table, calibration dialog and
// baselines dialog give.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis_settings.h"

namespace kelmarin {

// The analytes of the command line besides oxygen (--peak NAME:VI:VF, repeatable) and their
// calibrations (--slope NAME:NA_PER_UM[:ZERO_NA]). Their texts are kept as given: the engine
// converts them as it converts the settings screen's rows, and names a row it cannot take.
class PeakOptions {
public:
    // Each gives the usage error's message when the value is not of the option's form.
    std::optional<std::string> AddPeak(std::string_view value);
    std::optional<std::string> AddSlope(std::string_view value);
    // --baseline NAME:METHOD[:LEFT_FROM:LEFT_TO:RIGHT_FROM:RIGHT_TO]
    std::optional<std::string> AddBaseline(std::string_view value);
    // --peak-smoothing moving|savitzky-golay:HALF:ORDER|none
    std::optional<std::string> SetPeakSmoothing(std::string_view value);

    // Appends the rows, ticked and in the order given, to `settings`, with each calibration and
    // baseline on the row it names, or on oxygen for "O2". A slope or a baseline that names no
    // analyte of the command line is an error, since it would change nothing; so is a baseline
    // whose window potentials do not read as numbers with `decimal_separator`, or whose windows
    // are empty or overlap.
    std::optional<std::string> ApplyTo(AnalysisSettings& settings,
                                       std::string_view decimal_separator = ".") const;

private:
    struct Slope {
        std::string Name;
        CalibrationTexts Texts;
    };

    struct Baseline {
        std::string Name;
        BaselineTexts Texts;
    };

    std::optional<std::string> ApplyBaseline(AnalysisSettings& settings, const Baseline& baseline,
                                             std::string_view decimal_separator) const;

    std::vector<PeakRowTexts> rows_;
    std::vector<Slope> slopes_;
    std::vector<Baseline> baselines_;
    std::optional<PeakSmoothingTexts> smoothing_;
};

}  // namespace kelmarin
