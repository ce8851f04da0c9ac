// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/start_options.h"

namespace kelmarin {

// Sorts the program's arguments into one of four outcomes: a start, help, version or a usage
// error. One pass over the arguments gathers what it finds, and the order of the checks after it
// decides which outcome wins; the caller acts on it.
const char* const ProgramUsage =
    R"(Usage: kelmarin [OPTION]... [DIRECTORY]

Starts Kelmarin, the desktop program that analyses batches of voltammetric scans. Its file
selection window opens in DIRECTORY, or in the working directory when none is given; a
DIRECTORY that cannot be opened is named in an error box and the program starts as usual.

Options:
  -h, --help     show this help and exit
  --version      show the version and exit
  --             every later argument is the directory

The options of every Qt program, such as -style STYLE and -platform NAME, are taken too.
The batch tool kelmarin-batch runs the same analysis from the command line.
)";

ProgramCommand ParseProgramCommandLine(const std::vector<std::string>& arguments) {
    ProgramStart start;
    std::optional<std::string> error;
    bool version = false;
    bool only_directory = false;
    for (const std::string& argument : arguments) {
        if (!only_directory && argument == "--") {
            only_directory = true;
        } else if (!only_directory && (argument == "-h" || argument == "--help")) {
            // Returning at once lets help win over a --version or an error met earlier.
            return ProgramHelp{};
        } else if (!only_directory && argument == "--version") {
            version = true;
        } else if (!only_directory && argument.size() > 1 && argument[0] == '-') {
            // Only the first error is kept, and reading goes on, since a later --help or --version
            // still wins.
            if (!error) error = "unknown option '" + argument + "'";
        } else if (start.directory) {
            if (!error) error = "only one directory can be given, not also '" + argument + "'";
        } else {
            start.directory = argument;
        }
    }
    if (version) return ProgramVersion{};
    if (error) return ProgramUsageError{*error};
    return start;
}

}  // namespace kelmarin
