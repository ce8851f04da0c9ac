// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/batch_run.h"
#include "engine/output_file.h"

namespace kelmarin {

// A field of a CSV row as RFC 4180 writes it: quoted, with its quotes doubled, when it holds a
// comma, a quote, a carriage return or a line feed; otherwise as it is, byte for byte.
std::string CsvField(std::string_view text);

// The shortest text that reads back as exactly `value`, with ".".
std::string ExactNumber(double value);

// The header row of the details table, and a file's row, each without its line end. Without
// `measured` (the oxygen setting) the chosen points are left empty.
std::string DetailsHeader();
std::string DetailsRow(const FileRecord& record, bool measured);

// The details table of a run: one CSV row per listed file, written as the run hands over each
// file into a temporary file beside `path`, which takes the name only when the run has gone
// through every file. A table that cannot be created or written says why and takes no more
// rows; whatever stood at `path` then stays as it was.
class DetailsTable {
public:
    DetailsTable(const std::string& path, bool measured);

    void Add(const FileRecord& record);
    // Gives the table its name when `completed`; otherwise drops it.
    void Close(bool completed);

    const std::vector<std::string>& Problems() const { return problems_; }

private:
    void WriteLine(const std::string& line);
    void Flush();
    void NoteProblem();

    bool measured_;
    OutputFile file_{"details table"};
    // Rows wait here until a block is full: a row per write would cost a call per file.
    std::string pending_;
    std::vector<std::string> problems_;
};

}  // namespace kelmarin
