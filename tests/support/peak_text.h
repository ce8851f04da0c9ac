// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A peak and an analyte's value written out field by field, so that tests compare them exactly
// and a mismatch shows which field differs.

#include <string>

#include "engine/analyte_measurement.h"
#include "engine/oxygen_peak.h"

namespace kelmarin::test_support {

// Every field of a peak, each number as the shortest text that reads back as it: two peaks are
// the same exactly when their texts are, and a failed comparison shows where they differ.
std::string PeakText(const PeakResult& peak);
// The same for an analyte's value: its peak, height and concentration ("none" when missing).
std::string ValueText(const AnalyteValue& value);

}  // namespace kelmarin::test_support
