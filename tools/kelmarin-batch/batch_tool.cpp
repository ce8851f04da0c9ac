// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/batch_tool.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "engine/quoted_excerpt.h"
#include "tools/kelmarin-batch/progress_sink.h"
#include "tools/kelmarin-batch/result_output.h"
#include "tools/kelmarin-batch/setting_failure.h"
#include "tools/kelmarin-batch/stop_signals.h"

namespace kelmarin {
namespace {

// The result lines to the output, and every file's record to the outputs beside the reports
// once they exist.
class ToolSink final : public ResultSink {
public:
    ToolSink(ResultSink& lines, const std::unique_ptr<RecordOutputs>& beside)
        : lines_(lines), beside_(beside) {}
    void AppendLine(const std::string& line) override { lines_.AppendLine(line); }
    void FileDone(const FileRecord& record) override {
        if (beside_) beside_->FileDone(record);
    }

private:
    ResultSink& lines_;
    const std::unique_ptr<RecordOutputs>& beside_;
};

void Say(std::FILE* errors, const std::string& message) {
    std::fprintf(errors, "kelmarin-batch: %s\n", message.c_str());
}

std::string StopMessage(int signal, const AnalysisSettings& settings, const RunOutcome& outcome) {
    std::string message = std::string("stopped by ") + StopSignalName(signal);
    if (!outcome.completed) {
        const int done = outcome.files_done;
        message += done == 0
                       ? " before the first file"
                       : " after file " + std::to_string(done) + " of " +
                             std::to_string(settings.FileNames.size()) + ", " +
                             QuotedName(settings.FileNames[static_cast<std::size_t>(done - 1)]);
        return message + "; the reports are incomplete";
    }
    return message + " while the result lines waited for a reader; the reports are complete";
}

}  // namespace

int RunBatchTool(const AnalysisSettings& settings, RunEnvironment environment, int output,
                 std::FILE* errors, const BatchToolOptions& options) {
    const StopSignals signals;
    environment.stop_requested = [] { return StopSignals::Received() != 0; };
    auto state = std::make_unique<EngineState>();
    // Made only once the run holds the reports' locks: a run refused there creates nothing.
    std::unique_ptr<RecordOutputs> beside;
    if (options.record_outputs) {
        environment.reports_locked = [&] { beside = options.record_outputs(*state); };
    }
    ResultOutput lines(output, environment.stop_requested);
    ToolSink results(lines, beside);
    ProgressSink sink =
        ProgressOnErrors(results, settings.FileNames.size(), options.quiet, output, errors);
    sink.Watch(environment);
    const RunOutcome outcome = RunBatch(settings, sink, *state, environment);
    // The progress line goes before anything else is said on the terminal.
    sink.Finish();
    const bool delivered = lines.Finish();
    std::vector<std::string> output_problems;
    if (beside) {
        beside->Finish(outcome.completed);
        output_problems = beside->Problems();
    } else if (outcome.outputs_withheld && !options.record_outputs_withheld.empty()) {
        output_problems.push_back(options.record_outputs_withheld);
    }

    const int signal = StopSignals::Received();
    const bool stopped = outcome.stopped || lines.Interrupted();
    if (stopped) {
        Say(errors, StopMessage(signal, settings, outcome));
    } else if (!outcome.completed) {
        Say(errors, "the run stopped: " + FailureNamingOption(outcome));
    }
    for (const auto* list : {&outcome.file_problems, &outcome.report_problems}) {
        for (const std::string& problem : *list) Say(errors, problem);
    }
    for (const std::string& problem : output_problems) Say(errors, problem);
    // A row or calibration the run could not take left the rest of the run as it was: said, as
    // a warning, and no failure.
    // Flags doubt a value without changing it: warnings too, after those of what the run left
    // out of its measurements.
    for (const auto* list :
         {&outcome.setting_problems, &outcome.warnings, &outcome.flag_warnings}) {
        for (const std::string& warning : *list) Say(errors, "warning: " + warning);
    }
    if (outcome.flag_warnings_not_kept > 0) {
        Say(errors, "warning: " + std::to_string(outcome.flag_warnings_not_kept) +
                        " more flagged files and samples are not listed here; the flags columns "
                        "of --details name every one.");
    }
    if (beside) {
        for (const std::string& note : beside->Notes()) Say(errors, note);
    }
    if (!delivered && !lines.Interrupted()) {
        Say(errors, "cannot write the result lines: " + lines.Problem() +
                        "; the run went on to its end without them");
    }
    if (stopped) return 128 + signal;
    return outcome.Succeeded() && delivered && output_problems.empty() ? 0 : 1;
}

}  // namespace kelmarin
