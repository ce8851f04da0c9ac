// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/peaks_table_file.h"

#include <utility>

#include "engine/peaks_table.h"

namespace kelmarin {
namespace {

constexpr std::size_t BlockSize = 64 * 1024;

}  // namespace

PeaksTableFile::PeaksTableFile(const std::string& path, std::string title)
    : file_(std::move(title)) {
    if (!file_.Open(path)) {
        NoteProblem();
        return;
    }
    pending_ = PeaksTableHeader();
}

void PeaksTableFile::Add(const FileRecord& record, const LeaveOut& leave_out) {
    if (!file_.IsOpen()) return;
    AppendPeaksRows(pending_, record, leave_out);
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

}  // namespace kelmarin
