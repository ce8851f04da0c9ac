// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop program's command line, kelmarin [DIRECTORY], read in two goes: --help and
// --version before Qt looks for a display, the rest once Qt has taken its own options out.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kelmarin {

// The desktop program's command line: kelmarin [OPTION]... [DIRECTORY].
struct ProgramStart {
    // Where the file selection screen opens; the working directory when not given. Bytes as
    // given, since a directory's name need not be UTF-8.
    std::optional<std::string> directory;
};
struct ProgramHelp {};
struct ProgramVersion {};
struct ProgramUsageError {
    std::string message;
};

using ProgramCommand = std::variant<ProgramStart, ProgramHelp, ProgramVersion, ProgramUsageError>;

// Reads the arguments (without the program name). --help and --version win over anything wrong
// elsewhere on the line: they are answered before Qt has taken out its own options, which this
// does not know.
ProgramCommand ParseProgramCommandLine(const std::vector<std::string>& arguments);

extern const char* const ProgramUsage;

}  // namespace kelmarin
