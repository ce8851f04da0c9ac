// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run of four samples with a second analyte, whose statistics go missing in two ways, and
// the CSV tables such a run writes split into fields.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis_settings.h"
#include "tests/support/run_fixture.h"

namespace kelmarin::test_support {

// A listed file of a run with a second analyte, and the heights its scan gives.
struct ListedFile {
    std::string name;
    std::string label;
    bool is_scan = true;
    double o2 = 0.0;
    // None when the scan has no point in the second analyte's windows.
    std::optional<double> second;

    std::string Bytes() const;
};

// Four samples of three files, read with three replicates and the first left out:
//   a1..a3 both analytes in every scan;
//   b1..b3 the last scan has no point for the second analyte, which keeps one height only;
//   c1..c3 the middle file is not a scan: neither analyte keeps two heights;
//   d1..d3 both analytes again, after the sample without statistics.
std::vector<ListedFile> AnalyteRunFiles();
void AddFiles(RunFixture& run, const std::vector<ListedFile>& files);

// A ticked row "HS-" with the second analyte's windows and the calibration given.
PeakRowTexts SecondRow(const std::string& slope = "", const std::string& zero = "");

// A CSV text as rows of fields, split at CR LF and commas: for tables none of whose fields holds
// a comma, a quote or a line end.
std::vector<std::vector<std::string>> CsvRows(const std::string& table);

}  // namespace kelmarin::test_support
