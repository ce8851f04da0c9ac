// SPDX-License-Identifier: GPL-3.0-or-later
// kelmarin-batch: the analysis of the desktop program, run from the command line.

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_environment.h"
#include "engine/standard_descriptors.h"
#include "kelmarin/version.h"
#include "tools/kelmarin-batch/batch_tool.h"
#include "tools/kelmarin-batch/command_line.h"
#include "tools/kelmarin-batch/file_outputs.h"
#include "tools/kelmarin-batch/locale_defaults.h"
#include "tools/kelmarin-batch/output_options.h"
#include "tools/kelmarin-batch/output_places.h"
#include "tools/kelmarin-batch/picture_output.h"

namespace {

int SayUsageError(const kelmarin::UsageError& error) {
    std::fprintf(stderr, "kelmarin-batch: %s\nTry 'kelmarin-batch --help'.\n",
                 error.message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    kelmarin::OpenStandardDescriptors();
    kelmarin::IgnoreFileSizeSignal();
    // The user's locale decides the result lines' decimal separator and the time format.
    std::setlocale(LC_ALL, "");
    auto environment = kelmarin::RunEnvironment::FromUserLocale();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto outputs = kelmarin::TakeOutputOptions(arguments, kelmarin::PicturesAvailable());
    kelmarin::BatchCommand command = kelmarin::ParseCommandLine(
        arguments, kelmarin::LocaleDefaults(environment.decimal_separator),
        environment.decimal_separator);
    // The settings hold all the command line says: a run keeps one copy of its texts, however
    // long the names of its --peak options.
    std::vector<std::string>().swap(arguments);
    if (std::holds_alternative<kelmarin::HelpRequest>(command)) {
        std::fputs(kelmarin::BatchUsage, stdout);
        return 0;
    }
    if (std::holds_alternative<kelmarin::VersionRequest>(command)) {
        std::printf("kelmarin-batch %s\n", kelmarin::Version);
        return 0;
    }
    // An output option that is wrong was left among the arguments: its own message says more.
    if (const auto* error = std::get_if<kelmarin::UsageError>(&outputs))
        return SayUsageError(*error);
    if (const auto* error = std::get_if<kelmarin::UsageError>(&command))
        return SayUsageError(*error);
    auto request = std::get<kelmarin::BatchRequest>(std::move(command));
    if (request.name_list) {
        const auto problem =
            kelmarin::InsertNameList(*request.name_list, request.settings.FileNames);
        if (problem) {
            std::fprintf(stderr, "kelmarin-batch: %s\n", problem->c_str());
            return 2;
        }
    }
    if (request.jobs) request.settings.Jobs = *request.jobs;
    auto options = std::get<kelmarin::OutputOptions>(outputs);
    options.jobs = request.settings.Jobs;
    const auto places = kelmarin::PlaceOutputs(options, request.settings);
    if (const auto* error = std::get_if<kelmarin::UsageError>(&places))
        return SayUsageError(*error);
    const auto& kept = std::get<kelmarin::ProtectedFiles>(places);
    const auto make_outputs = [&](const kelmarin::EngineState& state) {
        return std::make_unique<kelmarin::FileOutputs>(options, request.settings, state,
                                                       environment.decimal_separator, kept);
    };
    return kelmarin::RunBatchTool(
        request.settings, environment, STDOUT_FILENO, stderr,
        {request.quiet, make_outputs, kelmarin::OutputsWithheld(options)});
}
