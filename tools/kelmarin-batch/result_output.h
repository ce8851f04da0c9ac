// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch tool's result lines written to its output descriptor, escaped on a terminal, and
// given up on when the reader goes away or a stop interrupts a write.

#include <functional>
#include <string>

#include "engine/analysis_settings.h"

namespace kelmarin {

// Hands the result lines to a descriptor: each line as it comes on a terminal, with its control
// characters shown escaped, and byte for byte in blocks otherwise. Writes through write(2), so that
// it learns at once when the reader has gone (EPIPE) and when a stop request interrupted a write
// that waits for a reader (EINTR). Either way it writes no more; the run goes on without it.
class ResultOutput final : public ResultSink {
public:
    // `stop_requested` tells an interrupted write that it is to give up.
    ResultOutput(int descriptor, std::function<bool()> stop_requested);

    void AppendLine(const std::string& line) override;
    // Writes the lines still held; false when not every line was delivered.
    bool Finish();

    // Why writing failed; empty while it has not.
    const std::string& Problem() const { return problem_; }
    // Whether it gave up because the run was asked to stop.
    bool Interrupted() const { return interrupted_; }

private:
    bool Delivering() const { return problem_.empty() && !interrupted_; }
    void Flush();

    int descriptor_;
    std::function<bool()> stop_requested_;
    bool line_by_line_;
    std::string pending_;
    std::string problem_;
    bool interrupted_ = false;
};

}  // namespace kelmarin
