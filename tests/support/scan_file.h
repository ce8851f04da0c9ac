// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scan files in the instrument's layout, written by the tests from labels and points.

#include <string>
#include <utility>
#include <vector>

namespace kelmarin::test_support {

// The text of a scan file in the instrument's layout: "AIS" on line 1, the label, date and time
// on lines 5 to 7, Aux1 on line 28, Aux2 on line 55 and the data from line 59, one pair a line.
struct ScanFile {
    std::string label = "S1";
    std::string date = "2026-03-14";
    std::string time = "10:15:30 AM";
    std::string aux1 = "St01";
    std::string aux2 = "0.5";
    std::string line_end = "\n";
    // Pairs as the file writes them: potential in volts, current in amperes.
    std::vector<std::pair<std::string, std::string>> points;

    std::string Header() const;
    std::string Text() const;

    // Adds points whose potentials, read back with their sign inverted, are `potentials` and
    // whose currents are `nanoamperes`, written so that they convert back exactly.
    ScanFile& WithPoints(const std::vector<double>& potentials,
                         const std::vector<double>& nanoamperes);
};

}  // namespace kelmarin::test_support
