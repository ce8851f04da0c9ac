// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/analyte_run.h"

#include "tests/support/analyte_scans.h"

namespace kelmarin::test_support {

// Builds the files of a run with two analytes and takes apart the tables it writes. Each listed
// entry becomes scan text only when its bytes are asked for: a plain sentence for a non-scan, a
// one-peak scan when the second height is missing, otherwise a two-peak scan. AddFiles hands them
// to the run in vector order, which becomes its list order.
std::string ListedFile::Bytes() const {
    if (!is_scan) return "Notes on the core, not a scan.\n";
    return second ? TwoPeakScan(label, o2, *second).Text() : PeakScan(label, o2).Text();
}

std::vector<ListedFile> AnalyteRunFiles() {
    return {
        {"a1.txt", "A1", true, 9.0, 4.0},  {"a2.txt", "A2", true, 10.0, 6.0},
        {"a3.txt", "A3", true, 12.0, 9.0}, {"b1.txt", "B1", true, 5.0, 3.0},
        {"b2.txt", "B2", true, 6.0, 2.0},  {"b3.txt", "B3", true, 8.0, std::nullopt},
        {"c1.txt", "C1", true, 3.0, 1.0},  {"c2.txt", "", false, 0.0, std::nullopt},
        {"c3.txt", "C3", true, 6.0, 7.5},  {"d1.txt", "D1", true, 2.0, 2.0},
        {"d2.txt", "D2", true, 4.0, 5.0},  {"d3.txt", "D3", true, 6.5, 7.25},
    };
}

void AddFiles(RunFixture& run, const std::vector<ListedFile>& files) {
    for (const ListedFile& file : files) run.Add(file.name, file.Bytes());
}

PeakRowTexts SecondRow(const std::string& slope, const std::string& zero) {
    return {true, "HS-", SecondVi, SecondVf, {slope, zero}, {}};
}

std::vector<std::vector<std::string>> CsvRows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < table.size()) {
        std::size_t end = table.find("\r\n", start);
        // A last line without CR LF runs to the end of the text.
        if (end == std::string::npos) end = table.size();
        std::vector<std::string>& row = rows.emplace_back();
        std::size_t field = start;
        // The search may find a comma of a later row, or npos, which is the largest value; both
        // fail the test against end.
        for (std::size_t comma; (comma = table.find(',', field)) < end; field = comma + 1)
            row.push_back(table.substr(field, comma - field));
        // The field after the last comma, so "a,,b" gives three fields and an empty line one empty
        // field.
        row.push_back(table.substr(field, end - field));
        start = end + 2;
    }
    return rows;
}

}  // namespace kelmarin::test_support
