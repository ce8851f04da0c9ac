// kelmarin-batch: the analysis of the desktop program, run from the command line.

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "kelmarin/version.h"
#include "tools/kelmarin-batch/command_line.h"
#include "tools/kelmarin-batch/progress_sink.h"

namespace {

class StandardOutputSink final : public kelmarin::ResultSink {
public:
    void AppendLine(const std::string& line) override {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
};

int Run(const kelmarin::BatchRequest& request) {
    const kelmarin::AnalysisSettings& settings = request.settings;
    auto state = std::make_unique<kelmarin::EngineState>();
    StandardOutputSink output;
    auto environment = kelmarin::RunEnvironment::FromUserLocale();
    auto sink = kelmarin::ProgressOnStandardError(output, settings.FileNames.size(), request.quiet);
    sink.Watch(environment);
    const auto outcome = kelmarin::RunBatch(settings, sink, *state, environment);
    sink.Finish();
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
    if (!printed) std::fprintf(stderr, "kelmarin-batch: cannot write the result lines\n");
    return outcome.Succeeded() && printed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The user's locale decides the result lines' decimal separator and the time format.
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const kelmarin::BatchCommand command = kelmarin::ParseCommandLine(arguments);
    if (std::holds_alternative<kelmarin::HelpRequest>(command)) {
        std::fputs(kelmarin::BatchUsage, stdout);
        return 0;
    }
    if (std::holds_alternative<kelmarin::VersionRequest>(command)) {
        std::printf("kelmarin-batch %s\n", kelmarin::Version);
        return 0;
    }
    if (const auto* error = std::get_if<kelmarin::UsageError>(&command)) {
        std::fprintf(stderr, "kelmarin-batch: %s\nTry 'kelmarin-batch --help'.\n",
                     error->message.c_str());
        return 2;
    }
    auto request = std::get<kelmarin::BatchRequest>(command);
    if (request.name_list) {
        const auto problem =
            kelmarin::InsertNameList(*request.name_list, request.settings.FileNames);
        if (problem) {
            std::fprintf(stderr, "kelmarin-batch: %s\n", problem->c_str());
            return 2;
        }
    }
    return Run(request);
}
