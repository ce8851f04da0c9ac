#include "tools/kelmarin-batch/command_line.h"

#include <optional>
#include <string_view>

namespace kelmarin {

const char* const BatchUsage =
    R"(Usage: kelmarin-batch --dir DIR [OPTION]... [--] FILE...

Analyses the scan files FILE... of directory DIR in the order given: consecutive files form
the samples. Writes KelmarinSummary.txt and KelmarinPlot.txt into DIR and prints one result
line per file, then " " and "Job Complete".

Options (texts are used exactly as given, as if typed on the settings screen):
  --dir DIR            directory of the scan files and of the reports (required)
  --replicates TEXT    replicate scans per sample, at most 20 (default "3")
  --omit TEXT          leading replicates of each sample left out of the statistics
                       (default " 1")
  --smoothing TEXT     half-width of the moving average, in points (default "9")
  --oxygen             measure the oxygen peak (the default)
  --no-oxygen          do not measure the oxygen peak
  --vi TEXT            initial potential of the oxygen window, in volts (default "0.17")
  --vf TEXT            final potential of the oxygen window, in volts (default "0.66")
  --details FILE       also write a table of every listed file as CSV into FILE (see below)
  --plots DIR2         also draw a PNG picture of every scan file and profile.png into DIR2
  --                   every later argument is a file name
  -h, --help           show this help and exit

Decimal numbers use the decimal separator of the locale (LC_NUMERIC).

--details FILE: CSV (RFC 4180: CR LF line ends, fields with a comma, a quote or a line break
quoted), one header row, then one row per listed file: position (in the list, from 1), file,
sample, replicate (position in the sample), kept (true when its O2 value enters its sample's
statistics), label, date, time, aux1, aux2, points, max_potential, max_current, max_found,
min_potential, min_current, min_found, peak_height, status (without the report's trailing
blank: OK, -Vf, -Vi or -Vf-Vi), and avg, sd, se on the row of the file that completes a sample. Numbers are written with "." in their shortest exact form, not
rounded as in the reports. max_found and min_found say how the point was chosen: "falling step",
"fallback", "no point" (the fallback found none: current 666) or "not measured" (--no-oxygen,
when the points are left empty). A file that is not a scan file has its position, file, sample,
replicate, kept and label only. Texts from the scan files are written byte for byte.

--plots DIR2: DIR2 is created if needed. Each scan file's picture is named after the listed
name with every "/" made "_" and ".png" added; a name already used in this run (the same file
listed twice, or "profile.png") gets "-2", "-3", ... before ".png". profile.png plots each
completed sample's AVG with SE error bars and its kept replicates, against Aux1 when every
sample's Aux1 is a number, otherwise against the sample number; it is written only when the
run completes. No display is needed. A build without the desktop program has no plots and
refuses --plots.
Exit status: 0 when the run completed with every file read and both reports written (and the
details and pictures asked for), 1 when it failed, a file could not be read or a report, the
details or a picture could not be written, 2 for a wrong command line. A file that cannot be read is listed as "Not scan data file" and named on stderr.
)";

namespace {

struct TextOption {
    std::string_view name;
    std::string AnalysisSettings::*field;
};

constexpr TextOption TextOptions[] = {
    {"--dir", &AnalysisSettings::Directory}, {"--replicates", &AnalysisSettings::ReplicatesText},
    {"--omit", &AnalysisSettings::OmitText}, {"--smoothing", &AnalysisSettings::SmoothingText},
    {"--vi", &AnalysisSettings::ViText},     {"--vf", &AnalysisSettings::VfText},
};

const TextOption* FindTextOption(std::string_view name) {
    for (const TextOption& option : TextOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

}  // namespace

bool OptionTakesValue(std::string_view name) {
    return FindTextOption(name) != nullptr;
}

BatchCommand ParseCommandLine(const std::vector<std::string>& arguments) {
    AnalysisSettings settings;
    bool has_directory = false;
    bool only_files = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (only_files || argument.size() < 2 || argument[0] != '-') {
            settings.FileNames.push_back(argument);
            continue;
        }
        if (argument == "--") {
            only_files = true;
        } else if (argument == "-h" || argument == "--help") {
            return HelpRequest{};
        } else if (argument == "--oxygen" || argument == "--no-oxygen") {
            settings.OxygenChecked = argument == "--oxygen";
        } else {
            const auto equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            const TextOption* option = FindTextOption(name);
            if (option == nullptr) return UsageError{"unknown option '" + name + "'"};
            std::optional<std::string> value;
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            }
            if (!value) return UsageError{"option '" + name + "' needs a value"};
            settings.*(option->field) = *value;
            has_directory = has_directory || option->field == &AnalysisSettings::Directory;
        }
    }
    if (!has_directory) return UsageError{"the option --dir DIR is required"};
    return settings;
}

}  // namespace kelmarin
