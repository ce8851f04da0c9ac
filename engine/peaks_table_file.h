// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The peaks table as a file a run writes while it goes, kept only once closed, and the removal
// of a table an earlier run left beside the reports.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_record.h"
#include "engine/output_file.h"
#include "engine/sample_recount.h"

namespace kelmarin {

// A peaks table written as a run hands over each file, into a temporary file beside `path` that
// takes the name when the table is closed and kept. Rows are written whole, so a table kept
// after a stop ends on a complete row. A table that cannot be created or written says why and
// takes no more rows; whatever stood at `path` then stays as it was.
class PeaksTableFile {
public:
    // `title` names the table in messages after "the", as in "details table". The header names
    // a column for each of `quantities`, the run's.
    PeaksTableFile(const std::string& path, std::string title,
                   const QuantityList& quantities = *StandardQuantities());

    // A row per analyte of `record`; a completing record that a view recounted with `leave_out`
    // (see AppendPeaksRows) with it.
    void Add(const FileRecord& record, const LeaveOut& leave_out = {});
    // Gives the table its name when `keep`; otherwise drops it.
    void Close(bool keep);

    const std::vector<std::string>& Problems() const { return problems_; }
    // The table could not be created or written, and will not take its name.
    bool Failed() const { return !problems_.empty(); }

private:
    void Flush();
    void NoteProblem();

    OutputFile file_;
    // Rows wait here until a block is full: a row per write would cost a call per file.
    std::string pending_;
    std::vector<std::string> problems_;
};

// Removes the peaks table an earlier run left at `path`, which would stand beside this run's
// reports as if it were theirs: `why` says why this run leaves no table of its own there ("this
// run writes none"). Only a plain file is removed; a symbolic link, FIFO, device or directory is
// neither followed nor removed. Returns a sentence naming the file and what became of it, or
// nothing when no file stands there.
std::optional<std::string> RemoveEarlierPeaksTable(const std::string& path, std::string_view why);

}  // namespace kelmarin
