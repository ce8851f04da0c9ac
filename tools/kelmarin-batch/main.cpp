// kelmarin-batch: the analysis of the desktop program, run from the command line.

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "tools/kelmarin-batch/command_line.h"
#include "tools/kelmarin-batch/file_outputs.h"
#include "tools/kelmarin-batch/output_options.h"
#include "tools/kelmarin-batch/picture_output.h"

namespace {

class StandardOutputSink final : public kelmarin::ResultSink {
public:
    explicit StandardOutputSink(kelmarin::FileOutputs& outputs) : outputs_(outputs) {}
    void AppendLine(const std::string& line) override {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    void FileDone(const kelmarin::FileRecord& record) override { outputs_.FileDone(record); }

private:
    kelmarin::FileOutputs& outputs_;
};

int Run(const kelmarin::AnalysisSettings& settings, const kelmarin::OutputOptions& options) {
    auto state = std::make_unique<kelmarin::EngineState>();
    const auto environment = kelmarin::RunEnvironment::FromUserLocale();
    kelmarin::FileOutputs outputs(options, settings, *state, environment.decimal_separator);
    StandardOutputSink sink(outputs);
    const auto outcome = kelmarin::RunBatch(settings, sink, *state, environment);
    outputs.Finish(outcome.completed);
    const auto output_problems = outputs.Problems();
    const bool printed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!outcome.completed) {
        std::fprintf(stderr, "kelmarin-batch: the run stopped: %s\n", outcome.failure.c_str());
    }
    for (const std::string& problem : outcome.file_problems) {
        std::fprintf(stderr, "kelmarin-batch: %s\n", problem.c_str());
    }
    for (const std::string& problem : outcome.report_problems) {
        std::fprintf(stderr, "kelmarin-batch: %s\n", problem.c_str());
    }
    for (const std::string& problem : output_problems) {
        std::fprintf(stderr, "kelmarin-batch: %s\n", problem.c_str());
    }
    if (!printed) std::fprintf(stderr, "kelmarin-batch: cannot write the result lines\n");
    return outcome.Succeeded() && printed && output_problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The user's locale decides the result lines' decimal separator and the time format.
    std::setlocale(LC_ALL, "");
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto outputs = kelmarin::TakeOutputOptions(arguments, kelmarin::PicturesAvailable());
    const kelmarin::BatchCommand command = kelmarin::ParseCommandLine(arguments);
    if (std::holds_alternative<kelmarin::HelpRequest>(command)) {
        std::fputs(kelmarin::BatchUsage, stdout);
        return 0;
    }
    // An output option that is wrong was left among the arguments: its own message says more.
    const auto* error = std::get_if<kelmarin::UsageError>(&outputs);
    if (error == nullptr) error = std::get_if<kelmarin::UsageError>(&command);
    if (error != nullptr) {
        std::fprintf(stderr, "kelmarin-batch: %s\nTry 'kelmarin-batch --help'.\n",
                     error->message.c_str());
        return 2;
    }
    return Run(std::get<kelmarin::AnalysisSettings>(command),
               std::get<kelmarin::OutputOptions>(outputs));
}
