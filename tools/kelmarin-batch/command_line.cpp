// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/command_line.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tools/kelmarin-batch/peak_options.h"

namespace kelmarin {

// The help text, kept as one raw string: line breaks and backslashes stand as typed, and a closing
// parenthesis directly followed by a double quote would end it early. The limits and defaults in
// it are plain text, so they must be changed together with the code. The 1024 of --jobs repeats
// MaxJobs, and the default texts have to agree with the settings the caller passes to
// ParseCommandLine as defaults.
const char* const BatchUsage =
    R"(Usage: kelmarin-batch --dir DIR [OPTION]... [--] [FILE]...

Analyses the scan files FILE... of directory DIR, and those of a --files-from list, in the
order given: consecutive files form the samples. Writes KelmarinSummary.txt and
KelmarinPlot.txt into DIR (and KelmarinPeaks.csv with --peak or --slope) and prints one result
line per file, then " " and "Job Complete".

Options (texts are used exactly as given, as if typed on the settings screen):
  --dir DIR            directory of the scan files and of the reports (required)
  --replicates TEXT    replicate scans per sample, at most 20 (default "3")
  --omit TEXT          leading replicates of each sample left out of the statistics
                       (default " 1")
  --smoothing TEXT     half-width of the moving average, in points (default "9")
  --oxygen             measure the oxygen peak (the default)
  --no-oxygen          do not measure the oxygen peak
  --vi TEXT            initial potential of the oxygen window, in volts with the sign
                       inverted against the scan file's (default "0.17", written with the
                       locale's decimal separator)
  --vf TEXT            final potential of the oxygen window, in volts with the sign
                       inverted likewise (default "0.66")
  --peak NAME:VI:VF    also measure the analyte NAME (any text without ':') with the
                       oxygen rule between the windows around VI and VF, in volts; may be
                       repeated, each a row of KelmarinPeaks.csv (see below)
  --slope NAME:NA_PER_UM[:ZERO_NA]
                       calibrate the analyte NAME of a --peak, or O2: concentration in uM
                       = (height - ZERO_NA) / NA_PER_UM (ZERO_NA default 0)
  --baseline NAME:METHOD[:LEFT_FROM:LEFT_TO:RIGHT_FROM:RIGHT_TO]
                       also measure the analyte NAME, O2 or that of a --peak, above a
                       baseline of METHOD tangent, linear, quadratic, cubic or exponential,
                       fitted in the background windows LEFT_FROM to LEFT_TO and RIGHT_FROM
                       to RIGHT_TO, in volts as VI and VF are (default: the Vi window, and
                       Vf + 0.15 to Vf + 0.30); once per analyte (see below)
  --peak-smoothing moving|savitzky-golay:HALF:ORDER|none
                       the current the baselines are measured on: the moving average of
                       --smoothing (default), a Savitzky-Golay smoothing of degree ORDER over
                       2 HALF + 1 points (HALF 1 to 5000, ORDER 0 to 2 HALF), which keeps the
                       height of a narrow peak, or the current as read
  --details FILE       also write the table of KelmarinPeaks.csv, for any run, into FILE
  --plots DIR2         also draw a PNG picture of every scan file and profile.png into DIR2
  --leave-out-flagged  leave the flagged replicates out of the statistics of --details and
                       of the profiles of --plots, and say how many per analyte; the
                       reports and KelmarinPeaks.csv always count them
  --profile-along AXIS the profiles' axis with --plots: aux1, aux2 or sample (default: Aux1
                       when every sample's Aux1 is a number, else the sample number)
  --files-from FILE    read file names from FILE ("-" for standard input), one name a
                       line; they go after the names given before this option and before
                       those given after it
  --null               the names in the --files-from list end in a NUL byte, as find
                       -print0 writes them, instead of a line feed
  --jobs N             analyse the files on N threads, 1 to 1024 (default: the number of
                       processors the tool may run on), and draw the pictures of --plots in
                       as many processes, no more than the processors; the results are the
                       same for every N
  --quiet              show no progress line
  --                   every later argument is a file name
  -h, --help           show this help and exit
  --version            show the version and exit

Decimal numbers use the decimal separator of the locale (LC_NUMERIC).

Vi and Vf are written with the sign inverted against the scan file's potentials: a file's
-0.66 V is Vf 0.66. The minimum is looked for within +-0.15 V of Vi, the maximum within
+-0.15 V of Vf. Aux1 and Aux2 are the first word after the colon of header lines 28 and 55.
Units: O2 in the result lines, and O2, AVG, SD and SE in KelmarinSummary.txt and
KelmarinPlot.txt, are in nA; the summary's potentials of the chosen points are in V with the
sign of Vi and Vf; the columns of KelmarinPeaks.csv end in their unit (_V, _nA, _uM).

KelmarinPeaks.csv: written into DIR beside the reports when a --peak row is measured or a
--slope taken; the reports and result lines stay those of oxygen alone. A row or calibration
that cannot be taken (a repeated name or O2, a VI or VF that is not a number or lies beyond
the range of a float: too large, or too small but not 0; a slope that is not a number, is 0
or is too small for its inverse to be finite) is named in a warning and left out; the run
goes on. An empty NAME is an error of the command line. A run that writes no
KelmarinPeaks.csv, or whose table cannot be written, removes the one an earlier run left in
DIR (a plain file only; a link or FIFO there is named and left alone) and says so in a
warning. A run that cannot open a report writes neither KelmarinPeaks.csv nor --details nor
--plots, and says so.
--details FILE writes the same table for any run. CSV (RFC 4180: CR LF line ends, fields with
a comma, a quote or a line break quoted), one header row, then one row per listed file and
analyte, O2 first: position (in the list, from 1), file, sample, replicate (position in the
sample), kept (true when the file's values enter its sample's statistics), label, date, time,
aux1, aux2, points, analyte, vi_V, vf_V, max_potential_V, max_current_nA, max_found,
min_potential_V, min_current_nA, min_found, height_nA, concentration_uM (calibrated analytes),
status (OK, -Vf, -Vi or -Vf-Vi), and on the row of the file that completes a sample, that
analyte's avg_height_nA, sd_height_nA, se_height_nA and avg_, sd_, se_concentration_uM (over
its kept replicates with a height, when there are two or more), left_out (how many kept
replicates those statistics leave out: 0 but with --leave-out-flagged in --details, where
every completing row has it, with statistics or without), flags (the codes of the
measurement's and its file's flags, joined by ";"), sample_flags (on the completing row, the
sample's) and counted (true when the row's height enters its sample's statistics; false for
a replicate that is not kept, has no height or is left out by --leave-out-flagged in
--details). Potentials are in V with the
sign of Vi and Vf, the inverse of the scan file's potentials; currents and heights in nA,
concentrations in uM. Numbers are written with "." in their shortest exact form (a value held
as a float as the shortest text of that float), not rounded as in the reports. max_found and
min_found say how the point was chosen: "falling step", "fallback" or "no point" (the fallback
found none: O2 then takes the end marker's current 666, any other analyte has no height). A
run without any analyte (--no-oxygen and no --peak) has one row per file with no analyte. A
file that is not a scan file has its position, file, sample, replicate, kept, label and
analyte only. Texts from the scan files are written byte for byte, but a text cell that
starts with "=", "+", "-", "@", a tab or a CR and is not a plain number gets an apostrophe
before it, so that no spreadsheet runs it as a formula ("'=1+1", "'-Vf", "'-inf"); numbers
such as -12.5 stay numbers, and so do inf and nan.

Peaks above a baseline: an analyte with a --baseline gets, after concentration_uM,
peak_potential_V (where the current stands highest above the baseline in the peak region, the
potentials strictly between the two windows), peak_height_nA (that height), peak_area_nA_V
(the area between current and baseline over the region, by trapezoids), peak_width_V (full
width at half height), noise_nA (root mean square of the raw current less the baseline in both
windows), signal_to_noise and baseline (the method), each number with its avg_, sd_ and se_;
its concentration_uM is of peak_height_nA. Methods, fitted to the current of --peak-smoothing:
tangent (the straight line touching it from below in both windows) or linear (the least-squares
line through both) for a flat or straight background; quadratic or cubic (least-squares
polynomials) for a curved one; exponential (a + b E + c exp(k E), k searched) for a peak on the
rise of hydrogen evolution. height_nA, the reports and the result lines stay those of the
maximum less the minimum.

Quality flags: what makes a value doubtful is flagged, with a warning on stderr per flagged
file, sample or settings and a code in the table; no flag changes a report or the exit status.
Measurement: vi-no-step, vf-no-step (no falling step in that window, a fallback chose the
point), no-point (the fallback chose none), negative (height below 0), vi-window-empty,
vf-window-empty (no point of the scan in the window), vi-above-vf, not-finite (nan or inf),
window-past-data (a window read past the scan's last smoothed point), unsmoothed-point (a
chosen point among the first or last h), absurd-current (a current of 1 A or more, or nan,
where the measurement reads), edge-extremum (a chosen point on its window's edge, the current
going on beyond it); above a baseline: edge-peak (the highest point on the peak region's
edge), below-detection (height under three times the noise), baseline-fit (no baseline could
be fitted); file: wide-smoothing (half-width past half the points), irregular-data
(data lines that do not hold two numbers each); sample: not-scan-in-sample, flagged-replicate
(a kept replicate is flagged), few-replicates (fewer kept than the settings ask for); run:
no-statistics (the replicate and omit counts leave fewer than two). The manual page has them
all.
Example, two analytes with a calibration, run from the directory of the scans, where the
shell expands the pattern:
  (cd core7 && kelmarin-batch --dir . --peak 'HS-:0.45:0.85' --slope 'HS-:2.5:0.4' -- *.txt)

--plots DIR2: DIR2 is created if needed. Each scan file's picture is named after the listed
name with every "/" made "_" and ".png" added; a name already used in this run (the same file
listed twice, or "profile.png") gets "-2", "-3", ... before ".png". profile.png plots each
completed sample's AVG with SE error bars and its kept replicates, against Aux1 when every
sample's Aux1 is a number, otherwise against the sample number, or along --profile-along; it
is written only when the run completes. No display is needed. A build without the desktop
program has no plots and refuses --plots.

In a --files-from list a line feed ends each name, a carriage return just before it is
dropped, empty lines are skipped and the last line needs no line feed. With --null only a NUL
byte ends a name and every other byte belongs to it. A list that cannot be read is an error
of the command line.
While the run goes on, a terminal on standard error shows one line with the files done, the
time elapsed and the rate; it is erased at the end. Standard output gets the result lines only.
Exit status: 0 when the run completed with every file read, both reports written, every
result line delivered (and the details and pictures asked for written), 1 when it failed, a
file could not be read, a report, KelmarinPeaks.csv, the details, a picture or standard output
could not be written (a file size limit, ulimit -f, counts as a full disk), 2 for a wrong
command line, no name to analyse, or a list of names that cannot be read, 130 or 143 when
SIGINT or SIGTERM stopped it between two files. A file
that cannot be read is listed as "Not scan data file" and named on stderr. Data a scan file
holds that is not measured (a word that ends its data section, points beyond the first 10000)
is named on stderr as a warning, and so is a --peak or --slope the run cannot take. File
names in messages are quoted, control bytes as \xHH; on a terminal the result lines show
control bytes that way too.
The reports and KelmarinPeaks.csv are only written into plain files: a symbolic link, FIFO or
device at their name is refused. A run that finds another one writing the reports of DIR stops
at once. KelmarinPeaks.csv takes its name when the run ends; a run that fails or is stopped
leaves it with whole rows of the files done.
No output replaces a listed file or a report (--details naming one is an error, exit 2; a
picture gets another name); the details table and each picture are renamed into place only
once whole, so a failure or a stop leaves the file that stood there as it was.
)";

namespace {

// Ties an option to the settings field that takes its text unchanged. The pointer to member lets
// one assignment in ParseCommandLine serve every such option.
struct TextOption {
    std::string_view name;
    std::string AnalysisSettings::*field;
};

// A new option whose value is plain text needs only a row here: OptionTakesValue and
// ParseCommandLine both look it up through FindTextOption. An option whose value must be checked
// or collected needs its own branch instead.
constexpr TextOption TextOptions[] = {
    {"--dir", &AnalysisSettings::Directory}, {"--replicates", &AnalysisSettings::ReplicatesText},
    {"--omit", &AnalysisSettings::OmitText}, {"--smoothing", &AnalysisSettings::SmoothingText},
    {"--vi", &AnalysisSettings::ViText},     {"--vf", &AnalysisSettings::VfText},
};

// Matches the whole name only, so an abbreviation such as "--smooth" is not found. The pointer
// returned leads into the constant table and stays valid. A null result does not yet mean an
// unknown option: --jobs, --peak and the others named below take a value too but have no text
// field.
const TextOption* FindTextOption(std::string_view name) {
    for (const TextOption& option : TextOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// The options that take a value but are not stored as plain text. Each name here must be listed in
// OptionTakesValue, or the parser calls it unknown, and must have its branch in ParseCommandLine.
constexpr std::string_view FilesFrom = "--files-from";
constexpr std::string_view Jobs = "--jobs";
constexpr std::string_view Peak = "--peak";
constexpr std::string_view Slope = "--slope";
constexpr std::string_view Baseline = "--baseline";
constexpr std::string_view PeakSmoothingOption = "--peak-smoothing";
// The upper bound JobCount accepts, also put into the error message for --jobs.
constexpr int MaxJobs = 1024;

// Decimal digits only, 1 to MaxJobs.
std::optional<int> JobCount(std::string_view text) {
    int jobs = 0;
    // from_chars ignores the locale and takes neither leading blanks nor a plus sign. It stops at
    // the first character that is not a digit, so "8x" gives 8 with end at the "x"; only the
    // comparison of end with the end of the text rejects it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    // The test for an empty text comes first because front() needs a character. "99999999999" does
    // not fit an int and is reported through error, while "0" and "1025" convert but lie outside
    // the range. "8" and "1024" pass.
    if (text.empty() || text.front() == '-' || error != std::errc() ||
        end != text.data() + text.size() || jobs < 1 || jobs > MaxJobs) {
        return std::nullopt;
    }
    return jobs;
}

}  // namespace

// True for every option that needs a value, whether it follows "=" or is the next argument.
// ParseCommandLine refuses any other name as unknown. A name added here without a branch of its
// own there would be treated as --files-from, the case left at the end.
bool OptionTakesValue(std::string_view name) {
    return FindTextOption(name) != nullptr || name == FilesFrom || name == Jobs || name == Peak ||
           name == Slope || name == Baseline || name == PeakSmoothingOption;
}

// Reads the arguments once from left to right and returns a request, a wish for help or the
// version, or the first error met. Nothing after the argument that decides is looked at: "--help
// --bogus" gives help, "--bogus --help" an error. Checks that depend on several options wait until
// the loop is over, so those options may come in either order.
BatchCommand ParseCommandLine(const std::vector<std::string>& arguments, AnalysisSettings defaults,
                              std::string_view decimal_separator) {
    BatchRequest request;
    // The caller's defaults are the starting point, and a field no option sets keeps its value.
    // The reference below points into the request, so whatever is written through it is returned
    // with the request.
    request.settings = std::move(defaults);
    AnalysisSettings& settings = request.settings;
    // Kept apart from the text of the directory: a directory already in the defaults does not
    // count as given, and an empty --dir gets its own message instead of the one for a missing
    // option.
    bool has_directory = false;
    bool only_files = false;
    bool null_separated = false;
    PeakOptions peaks;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument are file names here; the size test also keeps
        // argument[0] from being read on an empty text. A file whose name starts with "-" and goes
        // on has to come after "--".
        if (only_files || argument.size() < 2 || argument[0] != '-') {
            settings.FileNames.push_back(argument);
            continue;
        }
        if (argument == "--") {
            // The first "--" is dropped. As everything later takes the file name branch, a second
            // "--" is a file name.
            only_files = true;
        } else if (argument == "-h" || argument == "--help") {
            return HelpRequest{};
        } else if (argument == "--version") {
            return VersionRequest{};
        } else if (argument == "--oxygen" || argument == "--no-oxygen") {
            // Both spellings set the same field, so the last one given counts.
            settings.OxygenChecked = argument == "--oxygen";
        } else if (argument == "--quiet") {
            request.quiet = true;
        } else if (argument == "--null") {
            // Only noted here and applied after the loop, because --null may stand before the
            // --files-from it belongs to.
            null_separated = true;
        } else {
            // Only the first "=" separates name and value, so "--peak=A=B:0.4:0.8" passes on
            // "A=B:0.4:0.8". Without one, find gives npos and substr returns the whole argument.
            // Options without a value were compared whole above, so "--quiet=1" arrives here and
            // is refused as unknown.
            const auto equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            const TextOption* option = FindTextOption(name);
            // Checked before a value is taken, so that an unknown option as the last argument is
            // called unknown and not short of a value.
            if (option == nullptr && !OptionTakesValue(name))
                return UsageError{"unknown option '" + name + "'"};
            // Optional, to tell an empty value from a missing one: "--omit=" sets an empty text,
            // while "--omit" as the last argument leaves this unset and is an error.
            std::optional<std::string> value;
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is the value whatever it looks like, which lets "--vi -0.2"
                // pass a negative number. It also means that "--omit --quiet" sets the omit text
                // to "--quiet". Moving i on keeps the value from being read again as an option or
                // a file name.
                value = arguments[++i];
            }
            if (!value) return UsageError{"option '" + name + "' needs a value"};
            if (name == Jobs) {
                // JobCount gives no value for a text it refuses, and request.jobs then stays empty
                // only until the error is returned. Without --jobs it is left as BatchRequest made
                // it.
                request.jobs = JobCount(*value);
                if (!request.jobs) {
                    return UsageError{"option '--jobs' needs a number of threads from 1 to " +
                                      std::to_string(MaxJobs) + ", not '" + *value + "'"};
                }
                continue;
            }
            // These four are collected in peaks and reach the settings only through ApplyTo after
            // the loop. Each call returns an error text when it refuses its value, which ends the
            // parsing at once.
            if (name == Peak || name == Slope || name == Baseline || name == PeakSmoothingOption) {
                const auto error = name == Peak       ? peaks.AddPeak(*value)
                                   : name == Slope    ? peaks.AddSlope(*value)
                                   : name == Baseline ? peaks.AddBaseline(*value)
                                                      : peaks.SetPeakSmoothing(*value);
                if (error) return UsageError{*error};
                continue;
            }
            // Every other option without a text field has left the loop body by now, so this can
            // only be --files-from. A new option that takes a value needs its branch above this
            // point.
            if (option == nullptr) {
                if (request.name_list) return UsageError{"option '--files-from' is given twice"};
                // The number of names read so far marks where the list belongs: in "a.txt
                // --files-from LIST b.txt" it is 1, so the names of LIST go between a.txt and
                // b.txt. The false holds until the check of --null after the loop.
                request.name_list = NameListOption{*value, false, settings.FileNames.size()};
                continue;
            }
            // The text is stored as given, without a check of its content, and a repeated option
            // replaces the earlier text.
            settings.*(option->field) = *value;
            // Stays true once --dir was seen, whichever text options follow.
            has_directory = has_directory || option->field == &AnalysisSettings::Directory;
        }
    }
    // The checks from here on need the whole command line. They run in a fixed order and stop at
    // the first failure, so with several mistakes only one is reported.
    if (!has_directory) return UsageError{"the option --dir DIR is required"};
    // An empty text would make the report paths "/KelmarinSummary.txt": the root directory.
    if (settings.Directory.empty()) return UsageError{"the directory given with --dir is empty"};
    // Called once, after the last option, because only then are all peaks, slopes and baselines
    // collected, in whatever order they were given. It works on the settings inside the request
    // and is handed the decimal separator, since the numbers in those options follow the locale.
    if (const auto error = peaks.ApplyTo(settings, decimal_separator)) return UsageError{*error};
    if (null_separated) {
        // The list must exist before its flag can be set, so --null alone is an error and not
        // silently ignored.
        if (!request.name_list) return UsageError{"option '--null' needs --files-from FILE"};
        request.name_list->null_separated = true;
    }
    // A run over nothing would only empty the reports of an earlier run.
    if (settings.FileNames.empty() && !request.name_list)
        return UsageError{"no FILE and no --files-from list is given: there is nothing to analyse"};
    // The list named by --files-from has not been opened here. A request can therefore still have
    // no file names, and the caller must read the list and put its names in at the recorded
    // position.
    return request;
}

}  // namespace kelmarin
