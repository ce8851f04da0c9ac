// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/peaks_table_file.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/peaks_table.h"
#include "engine/quoted_excerpt.h"
#include "engine/system_error_text.h"

namespace kelmarin {
namespace {

// Collects a run's peaks table in memory and hands it to an output file in blocks, and separately
// removes a table an earlier run left behind. The constructor opens the file and queues the
// header, Add appends rows to pending_ and flushes once 65,536 bytes wait, and Close either
// discards the file or flushes the rest and commits it. Problems from these steps gather in
// problems_, and Add and Close do nothing once the file is not open.
constexpr std::size_t BlockSize = 64 * 1024;

}  // namespace

PeaksTableFile::PeaksTableFile(const std::string& path, std::string title,
                               const QuantityList& quantities)
    : file_(std::move(title)) {
    if (!file_.Open(path)) {
        NoteProblem();
        return;
    }
    pending_ = PeaksTableHeader(quantities);
}

void PeaksTableFile::Add(const FileRecord& record, const LeaveOut& leave_out) {
    if (!file_.IsOpen()) return;
    AppendPeaksRows(pending_, record, leave_out);
    // Tested after the whole record is appended, so a block ends on a complete row and may run
    // over: 65,000 bytes waiting plus 900 go out as 65,900.
    if (pending_.size() >= BlockSize) Flush();
}

void PeaksTableFile::Close(bool keep) {
    if (!file_.IsOpen()) return;
    if (!keep) {
        file_.Discard();
        return;
    }
    Flush();
    if (file_.IsOpen() && !file_.Commit()) NoteProblem();
}

void PeaksTableFile::Flush() {
    if (!file_.Write(pending_)) NoteProblem();
    pending_.clear();
}

void PeaksTableFile::NoteProblem() {
    if (file_.Problem()) problems_.push_back(*file_.Problem());
}

// The look and the removal are two calls: should the name change in between, unlink() removes a
// link or a FIFO itself and never what it leads to.
std::optional<std::string> RemoveEarlierPeaksTable(const std::string& path, std::string_view why) {
    const std::string because = std::string(why) + ": it does not belong with this run's reports.";
    if (const auto refused = OutputNameRefused(path)) {
        return QuotedName(path) + " was left as it is, " + *refused +
               ", which a run neither follows nor removes, although " + because;
    }
    const std::string named = "The peaks table " + QuotedName(path) + " of an earlier run";
    if (::unlink(path.c_str()) == 0) return named + " was removed, as " + because;
    // Saved at once, since building the message below could change errno.
    const int error = errno;
    if (error == ENOENT) return std::nullopt;
    return named + " could not be removed (" + SystemErrorText(error) + "), although " + because;
}

}  // namespace kelmarin
