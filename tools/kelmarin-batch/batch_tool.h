// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch tool's run behind main, with its output descriptor and error stream as parameters
// so that tests can signal it and see where the signals arrive.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis_settings.h"
#include "engine/engine_state.h"
#include "engine/run_environment.h"

namespace kelmarin {

// What the tool writes beside the reports from every file's record: the details table and the
// pictures.
class RecordOutputs {
public:
    virtual ~RecordOutputs() = default;
    virtual void FileDone(const FileRecord& record) = 0;
    // After the run; `completed` when it went through every file.
    virtual void Finish(bool completed) = 0;
    // What could not be written, and why.
    virtual std::vector<std::string> Problems() const = 0;
    // What the outputs show differently from the reports, to be said after the run.
    virtual std::vector<std::string> Notes() const = 0;
};

struct BatchToolOptions {
    // No progress line, even on a terminal.
    bool quiet = false;
    // Makes the outputs beside the reports for the run's engine state, once the run holds the
    // reports' locks and has emptied both; none when empty.
    std::function<std::unique_ptr<RecordOutputs>(const EngineState&)> record_outputs;
    // Said when a report could not be opened, so that those outputs were never made; nothing
    // when empty.
    std::string record_outputs_withheld;
};

// The batch tool's run: analyses the files of `settings`, writes the result lines to the
// descriptor `output` and says on `errors` what went wrong. SIGINT and SIGTERM stop the run
// between files while it lasts. Its stop request is the tool's own; the rest of `environment`
// is used as given. Returns the exit status: 0 when every file was read, both reports written
// and every result line delivered; 1 when anything failed; 128 + the signal when one stopped
// the run. Unless quiet, a terminal on standard error shows the run's progress on one line. An
// output beside the reports that cannot be written makes the status 1 too; none is made when a
// report cannot be opened, which is said as such a problem. Every flag the run
// found is a warning, after the others; no flag changes the status.
int RunBatchTool(const AnalysisSettings& settings, RunEnvironment environment, int output,
                 std::FILE* errors, const BatchToolOptions& options = {});

}  // namespace kelmarin
