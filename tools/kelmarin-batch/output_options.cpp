// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/output_options.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace kelmarin {
namespace {

// Separates the options for the extra outputs from the rest of the command line. TakeOutputOptions
// walks the arguments once: ValueField finds the field an option fills, TakeValue fills it, and
// arguments not recognised here go to a second list in their order. CheckTogether follows the
// walk, because options may come in any order and can only be judged together at the end. The
// caller's arguments are replaced only on success; after an error they still hold every option.
constexpr std::string_view LeaveOutFlagged = "--leave-out-flagged";
constexpr std::string_view ProfileAlong = "--profile-along";
constexpr std::array<std::string_view, 3> ProfileAxes = {"aux1", "aux2", "sample"};

// Null means that the option is not one of these, and the caller then passes the argument on.
std::string* ValueField(OutputOptions& options, std::string_view name) {
    if (name == "--details") return &options.details_file;
    if (name == "--plots") return &options.plots_directory;
    if (name == ProfileAlong) return &options.profile_along;
    return nullptr;
}

// Takes the value of the option `name` (at `arguments[i]`, or the next argument) into `field`.
std::optional<UsageError> TakeValue(const std::vector<std::string>& arguments, std::size_t& i,
                                    const std::string& name, std::string& field) {
    const std::string& argument = arguments[i];
    // A non-empty field is enough to show that the option was given before, since an empty value
    // is refused below.
    if (!field.empty()) return UsageError{"option '" + name + "' is given twice"};
    // Only the first '=' splits, so "--details=a=b" gives the value "a=b".
    const auto equals = argument.find('=');
    if (equals != std::string::npos) {
        field = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
        // Advancing i, which belongs to the caller's loop, keeps the value from being read as an
        // argument of its own. With no argument left the field stays empty and the next check
        // reports it.
        field = arguments[++i];
    }
    if (field.empty()) return UsageError{"option '" + name + "' needs a value"};
    // The axis is exempt because it names no output; CheckTogether refuses "-" there as an unknown
    // axis.
    if (field == "-" && name != ProfileAlong) {
        return UsageError{"option '" + name +
                          "' takes no '-': standard output carries the result lines, so its "
                          "output goes to a file or directory (write ./- for one named '-')"};
    }
    return std::nullopt;
}

// What only the options together say is wrong.
std::optional<UsageError> CheckTogether(const OutputOptions& options, bool plots_available) {
    const std::string& axis = options.profile_along;
    if (!axis.empty() &&
        std::find(ProfileAxes.begin(), ProfileAxes.end(), axis) == ProfileAxes.end())
        return UsageError{"option '--profile-along' takes aux1, aux2 or sample, not '" + axis +
                          "'"};
    if (!options.plots_directory.empty() && !plots_available)
        return UsageError{"this build has no plots: --plots is not available"};
    if (!axis.empty() && options.plots_directory.empty())
        return UsageError{"option '--profile-along' needs --plots DIR2, which draws the profiles"};
    // The reports always count every kept replicate: the option alone would change nothing.
    if (options.leave_out_flagged && options.details_file.empty() &&
        options.plots_directory.empty()) {
        return UsageError{
            "option '--leave-out-flagged' needs --details FILE or --plots DIR2: "
            "the reports always count every kept replicate"};
    }
    return std::nullopt;
}

}  // namespace

std::variant<OutputOptions, UsageError> TakeOutputOptions(std::vector<std::string>& arguments,
                                                          bool plots_available) {
    OutputOptions options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The "--" itself is passed on too, so that the later parser still sees where the options
        // end.
        if (argument == "--") {
            rest.insert(rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                        arguments.end());
            break;
        }
        const auto equals = argument.find('=');
        // Without an '=' the position is npos and the name is the whole argument; "--plots=p"
        // gives "--plots".
        const std::string name = argument.substr(0, equals);
        const bool long_option = argument.starts_with("--");
        if (long_option && name == LeaveOutFlagged) {
            // The test is for the '=' and not for a value, so "--leave-out-flagged=" is refused as
            // well. Repeating the plain option changes nothing.
            if (equals != std::string::npos)
                return UsageError{"option '" + name + "' takes no value"};
            options.leave_out_flagged = true;
            continue;
        }
        std::string* field = long_option ? ValueField(options, name) : nullptr;
        if (field == nullptr) {
            rest.push_back(argument);
            // Another option's value is not an option, whatever it looks like.
            if (equals == std::string::npos && OptionTakesValue(name) && i + 1 < arguments.size())
                rest.push_back(arguments[++i]);
            continue;
        }
        // The index goes by reference: for "--details t" it ends on "t", and the loop's own step
        // moves past it.
        if (auto error = TakeValue(arguments, i, name, *field)) return *error;
    }
    if (auto error = CheckTogether(options, plots_available)) return *error;
    // The last step, after every check, so no error return leaves the arguments half taken.
    arguments = std::move(rest);
    return options;
}

}  // namespace kelmarin
