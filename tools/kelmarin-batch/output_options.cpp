// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/output_options.h"

#include <optional>
#include <string_view>

namespace kelmarin {
namespace {

std::string* OutputField(OutputOptions& options, std::string_view name) {
    if (name == "--details") return &options.details_file;
    if (name == "--plots") return &options.plots_directory;
    return nullptr;
}

}  // namespace

std::variant<OutputOptions, UsageError> TakeOutputOptions(std::vector<std::string>& arguments,
                                                          bool plots_available) {
    OutputOptions options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            rest.insert(rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                        arguments.end());
            break;
        }
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        std::string* field = argument.starts_with("--") ? OutputField(options, name) : nullptr;
        if (field == nullptr) {
            rest.push_back(argument);
            // Another option's value is not an option, whatever it looks like.
            if (equals == std::string::npos && OptionTakesValue(name) && i + 1 < arguments.size())
                rest.push_back(arguments[++i]);
            continue;
        }
        if (!field->empty()) return UsageError{"option '" + name + "' is given twice"};
        if (equals != std::string::npos) {
            *field = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            *field = arguments[++i];
        } else {
            return UsageError{"option '" + name + "' needs a value"};
        }
        if (field->empty()) return UsageError{"option '" + name + "' needs a value"};
        if (*field == "-") {
            return UsageError{"option '" + name +
                              "' takes no '-': standard output carries the result lines, so its "
                              "output goes to a file or directory (write ./- for one named '-')"};
        }
    }
    if (!options.plots_directory.empty() && !plots_available)
        return UsageError{"this build has no plots: --plots is not available"};
    arguments = std::move(rest);
    return options;
}

}  // namespace kelmarin
