// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/peak_text.h"

#include "engine/peaks_table.h"

namespace kelmarin::test_support {
namespace {

// Writes measurement results as one line of text for exact comparison. ValueText extends
// PeakText's line with height and concentration, where a missing number reads "none" and so
// differs from zero.
std::string Optional(const std::optional<double>& value) {
    return value ? ExactNumber(*value) : "none";
}

}  // namespace

std::string PeakText(const PeakResult& peak) {
    // PeakScan of 20 at half-width 0 starts "max 11 found 0.55 V 21 nA, min 4 found".
    return "max " + std::to_string(peak.MaxIndex) + (peak.MaxFound ? " found " : " fallback ") +
           ExactNumber(peak.MaxPotential) + " V " + ExactNumber(peak.MaxCurrent) + " nA, min " +
           std::to_string(peak.MinIndex) + (peak.MinFound ? " found " : " fallback ") +
           ExactNumber(peak.MinPotential) + " V " + ExactNumber(peak.MinCurrent) + " nA, height " +
           ExactNumber(peak.PeakHeight);
}

std::string ValueText(const AnalyteValue& value) {
    return PeakText(value.Peak) + ", value " + Optional(value.Height()) + " nA " +
           Optional(value.Concentration()) + " uM";
}

}  // namespace kelmarin::test_support
