#pragma once

#include <cstdio>

#include "engine/analysis_settings.h"
#include "engine/run_environment.h"

namespace kelmarin {

// The batch tool's run: analyses the files of `settings`, writes the result lines to the
// descriptor `output` and says on `errors` what went wrong. SIGINT and SIGTERM stop the run
// between files while it lasts. Its stop request is the tool's own; the rest of `environment`
// is used as given. Returns the exit status: 0 when every file was read, both reports written
// and every result line delivered; 1 when anything failed; 128 + the signal when one stopped
// the run. Unless `quiet`, a terminal on standard error shows the run's progress on one line.
int RunBatchTool(const AnalysisSettings& settings, RunEnvironment environment, int output,
                 std::FILE* errors, bool quiet = false);

}  // namespace kelmarin
