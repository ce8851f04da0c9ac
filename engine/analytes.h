// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The analytes a run measures in every scan: the ticked rows of the peak table converted and
// checked, oxygen first, with their calibrations and the concentrations these give.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis_settings.h"
#include "engine/baseline.h"

namespace kelmarin {

// The name oxygen goes by in every table, plot and option.
inline constexpr std::string_view OxygenName = "O2";

// Concentration in uM = (height - Zero) / Slope, with heights in nA.
struct Calibration {
    double Slope = 1.0;  // nA per uM, never 0
    double Zero = 0.0;   // nA
};

// An analyte a run measures in every scan file: its name, its window potentials (rounded to
// single precision, as Vi and Vf are), its calibration, if it has one, and the baseline its peak
// is also measured above, if it has one.
struct Analyte {
    std::string Name;
    float Vi = 0.0f;
    float Vf = 0.0f;
    std::optional<Calibration> Calibrated;
    // Oxygen keeps the summary report's rule: a fallback that chooses no point enters the end
    // marker's current. Any other analyte then has no height.
    bool IsOxygen = false;
    std::optional<BaselineSetting> Baseline;
};

// The analytes of a run, oxygen first when it is ticked, and the ticked rows that could not be
// taken, each named with the reason.
struct AnalyteChoice {
    std::vector<Analyte> Analytes;
    std::vector<std::string> Problems;

    // The run measures something besides oxygen, calibrates or measures above a baseline: it has a
    // peaks table to write.
    bool NeedsPeaksTable() const;
};

// Converts the ticked rows of the peak table with `decimal_separator`, as Vi and Vf are converted.
// A row whose name is empty, O2 (oxygen's, ticked or not) or taken by an earlier row, or whose Vi
// or Vf does not convert or does not fit a float (infinite there, or a value other than 0 that
// becomes 0 or subnormal), is left out and named among the problems; so is a calibration whose
// slope does not convert or is 0, infinite or subnormal, and that analyte is then measured
// without it. Oxygen's own Vi and Vf are taken only when they convert: their errors belong to
// the run. A baseline whose method is not one of BaselineMethods, whose window potentials do not
// convert, or whose windows are empty or overlap, is named among the problems too, and that
// analyte is measured without it. Names and texts in the problems are cut to ShownName and quoted.
AnalyteChoice ChooseAnalytes(const AnalysisSettings& settings, std::string_view decimal_separator);

// A baseline's texts converted for an analyte whose Vi and Vf are `vi` and `vf`, the window
// potentials read with `decimal_separator` as a peak row's Vi and Vf are; none when no method is
// named, or none with `problem` saying why in words ("its background windows overlap").
std::optional<BaselineSetting> ConvertBaseline(const BaselineTexts& texts, float vi, float vf,
                                               std::string_view decimal_separator,
                                               std::string& problem);

// A potential's text read as a peak row's Vi and Vf are: none when it is not a number, becomes
// infinite in single precision, or stands for a value other than 0 that becomes 0 or subnormal.
std::optional<float> ConvertPotential(std::string_view text, std::string_view decimal_separator);

// Why windows of `setting` cannot serve, in words ("its background windows overlap"); empty when
// each runs from a lower potential to a higher one and they do not overlap.
std::string BaselineWindowsProblem(const BaselineSetting& setting);

// Some analyte is measured above a baseline.
bool AnyBaseline(const std::vector<Analyte>& analytes);

// A row's name, or a calibration's text, without the blanks and tabs around it.
std::string_view TrimmedName(std::string_view text);

// (height - zero) / slope, in extended precision and rounded to double.
double Concentration(double height, const Calibration& calibration);

}  // namespace kelmarin
