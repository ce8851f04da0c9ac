// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/kelmarin-batch/locale_defaults.h"

namespace kelmarin {
namespace {

using Arguments = std::vector<std::string>;

// A command line and the usage error it gives.
struct UsageCase {
    Arguments arguments;
    std::string message;
};

// An ASSERT needs a void function and leaves just this one: after a failure the remaining cases
// are skipped, but the calling test goes on with the checks that follow its call.
void ExpectUsageErrors(const std::vector<UsageCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Without further arguments the parser uses its own default texts and decimal separator,
        // so the potentials in these cases are written with a '.'.
        const auto command = ParseCommandLine(c.arguments);
        const auto* error = std::get_if<UsageError>(&command);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
    }
}

// Options that are not given keep their default texts. They are compared as texts, not numbers, so
// the blank in " 1" counts.
TEST(CommandLine, DefaultsAreTheSettingsScreensInitialTexts) {
    const auto command = ParseCommandLine({"--dir", "data", "a.txt", "b.txt"});
    const auto* request = std::get_if<BatchRequest>(&command);
    ASSERT_NE(request, nullptr);
    // This points into the request held by `command`, so it is valid as long as that variable
    // lives.
    const AnalysisSettings* settings = &request->settings;
    EXPECT_EQ(settings->Directory, "data");
    EXPECT_EQ(settings->FileNames, (Arguments{"a.txt", "b.txt"}));
    EXPECT_EQ(settings->ReplicatesText, "3");
    EXPECT_EQ(settings->OmitText, " 1");
    EXPECT_EQ(settings->SmoothingText, "9");
    EXPECT_TRUE(settings->OxygenChecked);
    EXPECT_EQ(settings->ViText, "0.17");
    EXPECT_EQ(settings->VfText, "0.66");
}

// The parser neither trims nor converts these texts, so an empty one or one that is no number
// passes here without an error. The directory is the exception, since an empty one is refused.
TEST(CommandLine, TextsAreTakenExactlyAsGiven) {
    // "--vf=x=y" is split at its first '=' and gives "x=y". "--omit=-1" shows that a value may
    // start with a hyphen. After "--" the second "--dir" is a file name, so the directory stays
    // "d/", and a lone "-" is a file name too.
    const auto command =
        ParseCommandLine({"--replicates", " 02", "--omit=-1", "--smoothing", "", "--no-oxygen",
                          "--vi", "0,2", "--vf=x=y", "--dir=d/", "--", "--dir", "-", "a b"});
    const auto* request = std::get_if<BatchRequest>(&command);
    ASSERT_NE(request, nullptr);
    const AnalysisSettings* settings = &request->settings;
    EXPECT_EQ(settings->ReplicatesText, " 02");
    EXPECT_EQ(settings->OmitText, "-1");
    EXPECT_EQ(settings->SmoothingText, "");
    EXPECT_FALSE(settings->OxygenChecked);
    EXPECT_EQ(settings->ViText, "0,2");
    EXPECT_EQ(settings->VfText, "x=y");
    EXPECT_EQ(settings->Directory, "d/");
    EXPECT_EQ(settings->FileNames, (Arguments{"--dir", "-", "a b"}));
}

// The rows keep the order given and their texts as given; a slope finds its row wherever it
// stands on the line, and "O2" is oxygen's.
TEST(CommandLine, PeakRowsAndSlopesTakeTheirTextsInOrder) {
    // Colons split the parts, so the comma and the blank in "B:0,5: x" stay in the texts "0,5" and
    // " x". The slope for A stands before the --peak that makes its row, so it cannot be placed
    // until that row exists. "A:1:" has an empty last part, and "O2:7" leaves out the zero, which
    // stays empty.
    const auto command =
        ParseCommandLine({"--dir", "d", "--peak", "B:0,5: x", "--slope", "A:3:4",
                          "--peak=A:1:", "--slope", "O2:7", "--peak", "C:2:3", "a.txt"});
    const auto* request = std::get_if<BatchRequest>(&command);
    ASSERT_NE(request, nullptr);
    const AnalysisSettings& settings = request->settings;
    // The loop below indexes the rows by position, so a wrong count has to stop the test first.
    ASSERT_EQ(settings.OtherPeaks.size(), 3u);
    // Each inner list is name, Vi, Vf, slope and zero. Rows without a --slope have both
    // calibration texts empty.
    const std::vector<std::vector<std::string>> expected = {
        {"B", "0,5", " x", "", ""}, {"A", "1", "", "3", "4"}, {"C", "2", "3", "", ""}};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const PeakRowTexts& row = settings.OtherPeaks[k];
        EXPECT_TRUE(row.Checked);
        EXPECT_EQ((std::vector<std::string>{row.Name, row.ViText, row.VfText,
                                            row.Calibration.SlopeText, row.Calibration.ZeroText}),
                  expected[k]);
    }
    EXPECT_EQ(settings.OxygenCalibration.SlopeText, "7");
    EXPECT_EQ(settings.OxygenCalibration.ZeroText, "");
    EXPECT_EQ(settings.FileNames, (Arguments{"a.txt"}));
}

// The parser reports one error per line, so each case is built to have a single fault or to show
// which fault is named.
TEST(CommandLine, WrongCommandLinesAreExplained) {
    // An empty directory is a given value, so "--dir=" has another message than "--dir" at the end
    // of the line. In the same way "--jobs=" is refused as the number '', while a bare "--jobs"
    // lacks its value. The whole text must be digits in range: "2x" and "+2" fail although a
    // number could be read from them, and 1025 is one past the largest.
    const std::vector<UsageCase> cases = {
        {{"a.txt"}, "the option --dir DIR is required"},
        {{"--dir", "d", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--dir", "d", "-x"}, "unknown option '-x'"},
        {{"--dir"}, "option '--dir' needs a value"},
        {{"--dir", "d", "--vi"}, "option '--vi' needs a value"},
        {{"--dir", "", "a.txt"}, "the directory given with --dir is empty"},
        {{"--dir=", "a.txt"}, "the directory given with --dir is empty"},
        {{"--dir", "d"}, "no FILE and no --files-from list is given: there is nothing to analyse"},
        {{"--dir", "d", "--"},
         "no FILE and no --files-from list is given: there is nothing to analyse"},
        {{"--dir", "d", "--jobs"}, "option '--jobs' needs a value"},
        {{"--dir", "d", "--jobs", "0"},
         "option '--jobs' needs a number of threads from 1 to 1024, not '0'"},
        {{"--dir", "d", "--jobs=-2"},
         "option '--jobs' needs a number of threads from 1 to 1024, not '-2'"},
        {{"--dir", "d", "--jobs", "1025"},
         "option '--jobs' needs a number of threads from 1 to 1024, not '1025'"},
        {{"--dir", "d", "--jobs", "2x"},
         "option '--jobs' needs a number of threads from 1 to 1024, not '2x'"},
        {{"--dir", "d", "--jobs", "+2"},
         "option '--jobs' needs a number of threads from 1 to 1024, not '+2'"},
        {{"--dir", "d", "--jobs="},
         "option '--jobs' needs a number of threads from 1 to 1024, not ''"},
    };
    ExpectUsageErrors(cases);
    // Help is answered even where the line would otherwise be refused: the first has no FILE, the
    // second not even --dir.
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine({"--dir", "d", "--help"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine({"-h"})));
}

// A baseline is checked whole before the run: its form, its method, the analyte it names, and
// its windows as the run would read them.
TEST(CommandLine, WrongBaselinesAreUsageErrors) {
    // A valid start with one measured peak, so that the fault in a case comes from the options
    // added to it.
    const Arguments hs = {"--dir", "d", "--peak", "HS-:0.45:0.85"};
    // Puts the case's options after the common start and a file name at the end. Without that name
    // a line could be refused for having nothing to analyse, which would hide the fault under
    // test.
    const auto with = [&](Arguments more) {
        Arguments all = hs;
        all.insert(all.end(), more.begin(), more.end());
        all.push_back("a.txt");
        return all;
    };
    const std::string form = "NAME:METHOD or NAME:METHOD:LEFT_FROM:LEFT_TO:RIGHT_FROM:RIGHT_TO";
    // The text stops after "not ", and each case adds the quoted value. ORDER may reach twice
    // HALF: for savitzky-golay:2:5 the limit is 4, so 5 is refused.
    const std::string smoothing =
        "option '--peak-smoothing' needs moving, none or savitzky-golay:HALF:ORDER, HALF from 1 to "
        "5000 and ORDER from 0 to 2 HALF, not ";
    // A baseline has two parts or six: 'HS-' has one and 'HS-:linear:0.1:0.2' four, so both fail
    // on the form. "0.1::0.9:1" does make six, but one is empty, which has its own message. A
    // window running backwards, such as 0.3 to 0.2, is reported as ending where it starts. The
    // windows 0.1 to 0.5 and 0.4 to 1 share 0.4 to 0.5 and so overlap.
    const std::vector<UsageCase> cases = {
        {with({"--baseline", "HS-"}), "option '--baseline' needs " + form + ", not 'HS-'"},
        {with({"--baseline", "HS-:linear:0.1:0.2"}),
         "option '--baseline' needs " + form + ", not 'HS-:linear:0.1:0.2'"},
        {with({"--baseline", ":linear"}),
         "option '--baseline' needs a NAME before METHOD, not ':linear'"},
        {with({"--baseline", "HS-:spline"}),
         "option '--baseline' needs a METHOD of tangent, linear, quadratic, cubic or "
         "exponential, not 'HS-:spline'"},
        {with({"--baseline", "HS-:linear:0.1::0.9:1"}),
         "option '--baseline' needs four window potentials after METHOD, not "
         "'HS-:linear:0.1::0.9:1'"},
        {with({"--baseline", "HS-:linear", "--baseline", "HS-:cubic"}),
         "option '--baseline' is given twice for 'HS-'"},
        {with({"--baseline", "FeS:linear"}),
         "option '--baseline' names 'FeS', which no --peak measures"},
        {with({"--no-oxygen", "--baseline", "O2:linear"}),
         "option '--baseline' names O2, which --no-oxygen leaves unmeasured"},
        {with({"--baseline", "HS-:linear:0.1:x:0.9:1"}),
         "option '--baseline' for 'HS-': its background window potential 'x' is not a number"},
        {with({"--baseline", "HS-:linear:0.3:0.2:0.9:1"}),
         "option '--baseline' for 'HS-': its left background window ends where it starts"},
        {with({"--baseline", "HS-:linear:0.1:0.2:1:0.9"}),
         "option '--baseline' for 'HS-': its right background window ends where it starts"},
        {with({"--baseline", "HS-:linear:0.1:0.5:0.4:1"}),
         "option '--baseline' for 'HS-': its background windows overlap"},
        {with({"--peak-smoothing", "gaussian"}), smoothing + "'gaussian'"},
        {with({"--peak-smoothing", "savitzky-golay:2:5"}), smoothing + "'savitzky-golay:2:5'"},
        {with({"--peak-smoothing", "savitzky-golay:9"}), smoothing + "'savitzky-golay:9'"},
        {with({"--peak-smoothing", "none:3:1"}), smoothing + "'none:3:1'"},
        {with({"--peak-smoothing", "none", "--peak-smoothing", "moving"}),
         "option '--peak-smoothing' is given twice"},
    };
    ExpectUsageErrors(cases);
}

// A baseline lands on the row it names, or on oxygen, wherever it stands on the line; windows
// are read with the locale's separator.
TEST(CommandLine, BaselinesLandOnTheirAnalytes) {
    // The second argument gives the default texts and the third the separator for checking the
    // windows. With the default '.' the text "0,1" would not count as a number. The baseline for
    // HS- also comes before its --peak, so the name cannot be checked while the options are still
    // being read.
    const auto command = ParseCommandLine(
        {"--dir", "d", "--baseline", "HS-:tangent:0,1:0,2:0,9:1", "--peak", "HS-:0,45:0,85",
         "--baseline=O2:exponential", "--peak-smoothing", "savitzky-golay:7:2", "a.txt"},
        LocaleDefaults(","), ",");
    const auto* request = std::get_if<BatchRequest>(&command);
    ASSERT_NE(request, nullptr);
    const AnalysisSettings& settings = request->settings;
    EXPECT_EQ(settings.OxygenBaseline.Method, "exponential");
    // The two-part form gives no windows, and their texts stay empty.
    EXPECT_EQ(settings.OxygenBaseline.LeftFromText, "");
    ASSERT_EQ(settings.OtherPeaks.size(), 1u);
    const BaselineTexts& hs = settings.OtherPeaks[0].Baseline;
    // The texts keep their commas: the check reads them as numbers but does not rewrite them.
    EXPECT_EQ((std::vector<std::string>{hs.Method, hs.LeftFromText, hs.LeftToText, hs.RightFromText,
                                        hs.RightToText}),
              (std::vector<std::string>{"tangent", "0,1", "0,2", "0,9", "1"}));
    EXPECT_EQ(settings.PeakSmoothing.Method, "savitzky-golay");
    EXPECT_EQ(settings.PeakSmoothing.HalfWidthText, "7");
    EXPECT_EQ(settings.PeakSmoothing.OrderText, "2");
}

// Both the count and the file names are checked, because a wrongly read --jobs would also take or
// leave a file name.
TEST(CommandLine, JobsAreTakenOnlyFromTheirOption) {
    struct Case {
        std::string name;
        Arguments arguments;
        // Empty when the option is absent, which a caller can tell from every number that may be
        // given.
        std::optional<int> jobs;
        std::vector<std::string> files;
    };
    // 1 and 1024 are the ends of the accepted range. In the last case --vi takes "--jobs" as its
    // text, so no count is set and "a" stays a file name rather than a bad number.
    const std::vector<Case> cases = {
        {"not given: the cores the tool may use", {"--dir", "d", "a"}, std::nullopt, {"a"}},
        {"as the next argument", {"--dir", "d", "--jobs", "1", "a"}, 1, {"a"}},
        {"after =", {"--dir", "d", "--jobs=7", "a"}, 7, {"a"}},
        {"the largest", {"--dir", "d", "--jobs", "1024", "a"}, 1024, {"a"}},
        {"after --, a file name",
         {"--dir", "d", "--", "--jobs", "2"},
         std::nullopt,
         {"--jobs", "2"}},
        {"the value of another option", {"--dir", "d", "--vi", "--jobs", "a"}, std::nullopt, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto command = ParseCommandLine(c.arguments);
        const auto* request = std::get_if<BatchRequest>(&command);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->jobs, c.jobs);
        EXPECT_EQ(request->settings.FileNames, c.files);
    }
}

// Under a locale whose decimal separator is not ".", the defaults still convert there.
TEST(CommandLine, ViAndVfDefaultsTakeTheLocalesSeparator) {
    struct Case {
        // A string rather than a char, because a separator can take more than one byte, as the
        // third case does.
        std::string separator;
        std::string vi;
        std::string vf;
    };
    // The literals are broken after the separator because the digits that follow would be read as
    // part of its last hexadecimal escape.
    for (const auto& c : std::vector<Case>{{".", "0.17", "0.66"},
                                           {",", "0,17", "0,66"},
                                           {"\xd9\xab",
                                            "0\xd9\xab"
                                            "17",
                                            "0\xd9\xab"
                                            "66"}}) {
        SCOPED_TRACE(c.separator);
        // Giving --vf shows that the locale changes the defaults alone: "0.5" keeps its point even
        // where the separator is a comma.
        const auto command =
            ParseCommandLine({"--dir", "d", "--vf", "0.5", "a"}, LocaleDefaults(c.separator));
        const auto* request = std::get_if<BatchRequest>(&command);
        ASSERT_NE(request, nullptr);
        const AnalysisSettings* settings = &request->settings;
        EXPECT_EQ(settings->ViText, c.vi);
        // A text given is taken as it stands.
        EXPECT_EQ(settings->VfText, "0.5");
        // The command line above replaces the Vf text, so its default is checked on LocaleDefaults
        // directly.
        EXPECT_EQ(LocaleDefaults(c.separator).VfText, c.vf);
        // This default has no decimal separator, so it is the same under each locale.
        EXPECT_EQ(settings->OmitText, " 1");
    }
}

}  // namespace
}  // namespace kelmarin
