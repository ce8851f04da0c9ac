// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/progress_sink.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/file_record.h"

namespace kelmarin {

// Passes result lines on to another sink and drives a progress line beside them. Watch comes
// before the run and Finish after it; in between, the hook and FileDone feed the same line. The
// same-terminal flag is true only while there is a line, which is why AppendLine tests nothing
// else.
ProgressSink::ProgressSink(ResultSink& results, std::unique_ptr<ProgressLine> line,
                           bool results_on_same_terminal)
    : results_(results),
      line_(std::move(line)),
      results_on_same_terminal_(results_on_same_terminal && line_ != nullptr) {}

void ProgressSink::Watch(RunEnvironment& environment) {
    if (line_ == nullptr) return;
    // The earlier hook moves into the new one and runs first. The lambda keeps `this`, so the sink
    // must stay at its address while the environment can call it.
    environment.before_file = [this, earlier = std::move(environment.before_file)](int index) {
        if (earlier) earlier(index);
        line_->Update(static_cast<std::size_t>(index));
    };
}

void ProgressSink::Finish() {
    if (line_ != nullptr) line_->Erase();
    line_.reset();
    // AppendLine uses the line whenever this is true, so the flag has to fall with the line.
    results_on_same_terminal_ = false;
}

void ProgressSink::AppendLine(const std::string& line) {
    if (results_on_same_terminal_) line_->Erase();
    results_.AppendLine(line);
    if (results_on_same_terminal_) line_->Restore();
}

void ProgressSink::FileDone(const FileRecord& record) {
    results_.FileDone(record);
    if (line_ != nullptr) line_->Update(static_cast<std::size_t>(record.ListPosition));
}

namespace {

// A terminal that understands "\r" and ESC [ K: not one whose TERM says it is dumb or says
// nothing.
bool TerminalRewritesLines(int descriptor) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::string_view(term) == "dumb") return false;
    return isatty(descriptor) == 1;
}

}  // namespace

ProgressSink ProgressOnErrors(ResultSink& results, std::size_t total, bool quiet, int output,
                              std::FILE* errors) {
    if (quiet || !TerminalRewritesLines(fileno(errors)))
        return ProgressSink(results, nullptr, false);
    // Keeps the pointer only: `errors` must stay open as long as the line is drawn.
    const auto write = [errors](std::string_view bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), errors);
    };
    return ProgressSink(results, std::make_unique<ProgressLine>(total, write), isatty(output) == 1);
}

}  // namespace kelmarin
