// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scans for the tests of analytes besides oxygen: a second peak one volt after the oxygen one,
// and a window whose minimum falls on the end marker's slot.

#include <string>

#include "tests/support/measurement_cases.h"
#include "tests/support/scan_file.h"

namespace kelmarin::test_support {

// The windows of the second analyte of TwoPeakScan, as typed.
inline constexpr const char* SecondVi = "1.17";
inline constexpr const char* SecondVf = "1.66";

// A PeakScan of `o2_height` on 0.00 to 1.00 V, continued to 2.00 V by the same shape one volt
// higher: a falling step from 3 nA at 1.15 V to 1 nA at 1.20 V (the minimum) and one from
// 1 + `second_height` nA at 1.55 V to `second_height` nA at 1.60 V (the maximum). Read with
// half-width 0, its O2 value is `o2_height` and, with SecondVi and SecondVf, the second
// analyte's is `second_height`. A PeakScan alone has no point in the second analyte's windows.
ScanFile TwoPeakScan(const std::string& label, double o2_height, double second_height);

// A scan of all 10,000 points whose Vi window (Vi 0.95, Vf 0.2) ends on the last slot and holds
// one falling step, onto it: the minimum is chosen in the slot where the end marker would be.
MeasurementCase LastSlotCase();

}  // namespace kelmarin::test_support
