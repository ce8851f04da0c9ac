// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch tool's --peak and --slope options, which give a run the analytes and calibrations
// the desktop program's peak table and calibration dialog give.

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

    // Appends the rows, ticked and in the order given, to `settings`, with each calibration on
    // the row it names, or on oxygen for "O2". A slope that names no analyte of the command
    // line is an error, since it would calibrate nothing.
    std::optional<std::string> ApplyTo(AnalysisSettings& settings) const;

private:
    struct Slope {
        std::string Name;
        CalibrationTexts Texts;
    };

    std::vector<PeakRowTexts> rows_;
    std::vector<Slope> slopes_;
};

}  // namespace kelmarin
