// SPDX-License-Identifier: GPL-3.0-or-later
// kelmarin: the desktop program.

#include <QByteArray>
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/standard_descriptors.h"
#include "framework/application.h"
#include "kelmarin/version.h"
#include "screens/program.h"
#include "screens/start_options.h"

namespace {

kelmarin::ProgramCommand ParseArguments(int argc, char** argv) {
    return kelmarin::ParseProgramCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}

// Answers --help and --version with their exit code; nothing for anything else.
std::optional<int> Answer(const kelmarin::ProgramCommand& command) {
    if (std::holds_alternative<kelmarin::ProgramHelp>(command)) {
        std::fputs(kelmarin::ProgramUsage, stdout);
        return 0;
    }
    if (std::holds_alternative<kelmarin::ProgramVersion>(command)) {
        std::printf("kelmarin %s\n", kelmarin::Version);
        return 0;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    kelmarin::OpenStandardDescriptors();
    kelmarin::IgnoreFileSizeSignal();
    // Answered before Qt looks for a display, so that they work without one.
    if (const auto answered = Answer(ParseArguments(argc, argv))) return *answered;
    // Assistive tools reach the windows through AT-SPI even when no screen reader asked first.
    if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    kelmarin::Application application(argc, argv);
    // The desktop matches the windows to the desktop entry of this name; the installed icon of
    // that name, when there is one, is theirs too.
    const QString application_id = QString::fromLatin1(kelmarin::ApplicationId);
    QGuiApplication::setDesktopFileName(application_id);
    QGuiApplication::setWindowIcon(QIcon::fromTheme(application_id));
    // Qt has taken its own options out of argv; what is left is ours.
    const kelmarin::ProgramCommand command = ParseArguments(argc, argv);
    if (const auto* error = std::get_if<kelmarin::ProgramUsageError>(&command)) {
        std::fprintf(stderr, "kelmarin: %s\nTry 'kelmarin --help'.\n", error->message.c_str());
        return 2;
    }
    return kelmarin::RunProgram(application, std::get<kelmarin::ProgramStart>(command).directory);
}
