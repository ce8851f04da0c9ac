// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/batch_run.h"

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
// file. A table that cannot be created or written says why and takes no more rows.
class DetailsTable {
public:
    DetailsTable(const std::string& path, bool measured);
    ~DetailsTable();
    DetailsTable(const DetailsTable&) = delete;
    DetailsTable& operator=(const DetailsTable&) = delete;

    void Add(const FileRecord& record);
    void Close();

    const std::vector<std::string>& Problems() const { return problems_; }

private:
    void WriteLine(const std::string& line);
    void Fail(const std::string& action);

    std::string path_;
    bool measured_;
    std::FILE* file_ = nullptr;
    std::vector<std::string> problems_;
};

}  // namespace kelmarin
