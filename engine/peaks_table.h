// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The peaks table (KelmarinPeaks.csv, the batch tool's details): a row per file and analyte,
// its header, and the CSV and spreadsheet-safe cells it is written with.

#include <string>
#include <string_view>
#include <vector>

#include "engine/file_record.h"
#include "engine/sample_recount.h"

namespace kelmarin {

// A field of a CSV row as RFC 4180 writes it: quoted, with its quotes doubled, when it holds a
// comma, a quote, a carriage return or a line feed; otherwise as it is, byte for byte.
std::string CsvField(std::string_view text);

// A text cell a spreadsheet would run as a formula (it starts with "=", "+", "-", "@", a tab or
// a carriage return, and is not a plain number) with an apostrophe before it, which makes a
// spreadsheet show the text as it is; any other text unchanged.
std::string SpreadsheetSafe(std::string_view text);

// The shortest text that reads back as exactly `value`, with ".": a float as a float (0.663),
// a double as a double. Any NaN is "nan", whatever its sign bit.
std::string ExactNumber(double value);
std::string ExactNumber(float value);

// The peaks table in long form: a row per listed file and analyte of the run, in the run's
// order, oxygen first. Potentials are in V with the sign of Vi and Vf (inverted against the
// scan file's), currents and heights in nA, concentrations in uM, each quantity of the run's
// list in a column of its own, its unit in the column's name. Where a fallback chose no
// point, oxygen shows the end marker's slot and any other analyte no potential or current. The
// row of the file that completes a sample holds that sample's AVG, SD and SE for its analyte. A
// run without any analyte has one row per file, with no analyte. After the statistics: how many
// kept replicates they leave out, then the flag codes of the measurement (with its file's) and,
// on the completing row, of the sample, and last whether the row's height is counted in its
// sample's statistics. Text cells are made spreadsheet-safe, and so are number cells: "-inf" is
// written "'-inf", "inf" and "nan" as they are. Each row ends in CR LF.
//
// The run's own table counts every kept replicate with a height. A table whose statistics
// `leave_out` recounts (its completing records as RecountedRecord makes them) says of each
// row left out that it is not counted, and on every completing row how many it left out, with
// statistics or without.
std::string PeaksTableHeader(const QuantityList& quantities = *StandardQuantities());
void AppendPeaksRows(std::string& out, const FileRecord& record, const LeaveOut& leave_out = {});

// The whole table of a run's `records` (every listed file's, in list order), header first, with
// each sample's statistics recounted over what `leave_out` keeps; leaving nothing out, the table
// the run wrote.
std::string PeaksTable(const std::vector<FileRecord>& records, const LeaveOut& leave_out);

}  // namespace kelmarin
