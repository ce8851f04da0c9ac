// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sink that feeds the progress line from a run's hooks while passing its result lines on,
// and the choice of whether a progress line is shown at all.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/analysis_settings.h"
#include "engine/run_environment.h"
#include "tools/kelmarin-batch/progress_line.h"

namespace kelmarin {

// Passes a run's result lines on unchanged and keeps a progress line up to date: the files done
// are counted through the run's hook before each file and its record after each file.
class ProgressSink final : public ResultSink {
public:
    // With no line it only passes the results on. When the results go to the same terminal, the
    // line steps aside for each of them, so that it stays one line below them.
    ProgressSink(ResultSink& results, std::unique_ptr<ProgressLine> line,
                 bool results_on_same_terminal);

    // Hooks the count into the run's environment, keeping a hook it has already.
    void Watch(RunEnvironment& environment);
    // Takes the line off the terminal for good, before anything else is written there.
    void Finish();

    void AppendLine(const std::string& line) override;
    void FileDone(const FileRecord& record) override;

private:
    ResultSink& results_;
    std::unique_ptr<ProgressLine> line_;
    bool results_on_same_terminal_;
};

// A sink that shows the progress of `total` files on `errors` when that is a terminal that can
// rewrite a line (not TERM=dumb) and the user did not ask for quiet; `output` is the descriptor
// the result lines go to.
ProgressSink ProgressOnErrors(ResultSink& results, std::size_t total, bool quiet, int output,
                              std::FILE* errors);

}  // namespace kelmarin
