// kelmarin-batch: the analysis of the desktop program, run from the command line.

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/number_text.h"
#include "engine/standard_descriptors.h"
#include "kelmarin/version.h"
#include "tools/kelmarin-batch/batch_tool.h"
#include "tools/kelmarin-batch/command_line.h"
#include "tools/kelmarin-batch/locale_defaults.h"

int main(int argc, char** argv) {
    kelmarin::OpenStandardDescriptors();
    // The user's locale decides the result lines' decimal separator and the time format.
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const kelmarin::BatchCommand command = kelmarin::ParseCommandLine(
        arguments, kelmarin::LocaleDefaults(kelmarin::UserDecimalSeparator()));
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
    return kelmarin::RunBatchTool(request.settings, kelmarin::RunEnvironment::FromUserLocale(),
                                  STDOUT_FILENO, stderr, request.quiet);
}
