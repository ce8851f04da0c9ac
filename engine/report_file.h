// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The summary and plot reports as files: written line by line in CR LF, locked against a second
// run, and never opened through a link, a FIFO or a device at their names.

#include <optional>
#include <string>
#include <string_view>

#include "engine/file_identity.h"

namespace kelmarin {

// A text report written line by line: every line ends in CR LF and goes to the operating system
// as soon as it ends. A report that cannot be created or written records why and takes no more
// text; the run that owns it goes on.
//
// A report is only ever a plain file in its directory: a symbolic link, a FIFO or a device at
// its name is refused without being followed or opened for writing. While it is open the report
// holds an exclusive lock, so that two runs never write into one report.
class ReportFile {
public:
    explicit ReportFile(std::string title) : title_(std::move(title)) {}
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Opens the file at `path` for writing, creating it if need be, without emptying it yet,
    // and takes its lock.
    void Open(std::string path);
    // Another run holds the lock of the file Open found: this one must leave it alone.
    bool Busy() const { return busy_; }
    // Empties the opened file, from where the report's lines start.
    void Empty();
    // Closes the file as it stands, lock and all, without writing or recording anything.
    void Release();

    void Write(std::string_view text) { line_ += text; }
    void EndLine();
    // Hands over what an unfinished line holds, then closes the file.
    void Close();

    // Why the report is incomplete, in words for the user; empty while all is well.
    const std::optional<std::string>& Problem() const { return problem_; }
    // The file the report is writing, while it is open.
    std::optional<FileIdentity> Identity() const;

private:
    bool OpenPlainFile();
    void Lock();
    void Flush();
    void Fail(std::string_view action, std::string_view reason);

    std::string title_;
    std::string path_;
    std::string line_;
    int fd_ = -1;
    bool busy_ = false;
    std::optional<std::string> problem_;
};

}  // namespace kelmarin
