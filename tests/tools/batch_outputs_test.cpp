// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch tool writes beside the reports: its options and the names of the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tools/kelmarin-batch/output_options.h"
#include "tools/kelmarin-batch/picture_names.h"

namespace kelmarin {
namespace {

using Arguments = std::vector<std::string>;

// TakeOutputOptions works on the caller's vector: it removes the options it knows together with
// their values and leaves the other arguments in their order. Each case therefore checks two
// results, the values returned and the arguments left over for the next parser.
TEST(OutputOptions, TakenOutOfTheArguments) {
    struct Case {
        std::string name;
        Arguments arguments;
        std::string details;
        std::string plots;
        Arguments rest;
    };
    // The function has to know which foreign options take a value. In the third case --vi takes
    // "--plots" as its text, --dir=x carries its value with it, and --smoothing takes "--details",
    // so nothing is removed. With "--plots=p=q" the split is at the first '=', which leaves "p=q"
    // as the value.
    const std::vector<Case> cases = {
        {"both, before and after others",
         {"--details", "d.csv", "--dir", "x", "--plots", "p", "a"},
         "d.csv",
         "p",
         {"--dir", "x", "a"}},
        {"with =", {"--plots=p=q", "--details=t.csv", "a"}, "t.csv", "p=q", {"a"}},
        {"the value of another option stays its value",
         {"--vi", "--plots", "--dir=x", "--smoothing", "--details", "a"},
         "",
         "",
         {"--vi", "--plots", "--dir=x", "--smoothing", "--details", "a"}},
        {"after -- every argument is a file",
         {"--dir", "x", "--", "--plots", "p"},
         "",
         "",
         {"--dir", "x", "--", "--plots", "p"}},
        {"a longer name is another option", {"--plotsx", "p"}, "", "", {"--plotsx", "p"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The call changes the vector it is given, so it gets a copy and the case table stays
        // const.
        Arguments arguments = c.arguments;
        const auto taken = TakeOutputOptions(arguments, true);
        const auto* options = std::get_if<OutputOptions>(&taken);
        // A failed ASSERT leaves the whole test, so the cases after it do not run; it must come
        // before the pointer is used.
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->details_file, c.details);
        EXPECT_EQ(options->plots_directory, c.plots);
        EXPECT_EQ(arguments, c.rest);
    }
}

// These two options obey the same rules of removal as the file options, but they depend on them: a
// case that sets one of them also gives --plots or --details, since without that the command line
// would be refused.
TEST(OutputOptions, HowTheViewsShowStatistics) {
    struct Case {
        std::string name;
        Arguments arguments;
        // A switch without a value, so repeating it is harmless, unlike the options with a value,
        // which may be given once.
        bool leave_out_flagged;
        std::string profile_along;
        Arguments rest;
    };
    // In the fifth case "--plots" and "p" go, then --vi takes "--leave-out-flagged" and --vf takes
    // "--profile-along" as their texts. Both settings stay at their defaults and five arguments
    // remain.
    const std::vector<Case> cases = {
        {"neither", {"--plots", "p", "a"}, false, "", {"a"}},
        {"both, among others",
         {"--leave-out-flagged", "--dir", "x", "--profile-along", "aux2", "--plots=p", "a"},
         true,
         "aux2",
         {"--dir", "x", "a"}},
        {"given twice, the switch is still on",
         {"--leave-out-flagged", "--details", "d.csv", "--leave-out-flagged"},
         true,
         "",
         {}},
        {"with =", {"--profile-along=sample", "--plots", "p"}, false, "sample", {}},
        {"the value of another option stays its value",
         {"--plots", "p", "--vi", "--leave-out-flagged", "--vf", "--profile-along", "a"},
         false,
         "",
         {"--vi", "--leave-out-flagged", "--vf", "--profile-along", "a"}},
        {"after -- every argument is a file",
         {"--plots", "p", "--", "--leave-out-flagged", "--profile-along", "aux1"},
         false,
         "",
         {"--", "--leave-out-flagged", "--profile-along", "aux1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Arguments arguments = c.arguments;
        const auto taken = TakeOutputOptions(arguments, true);
        const auto* options = std::get_if<OutputOptions>(&taken);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->leave_out_flagged, c.leave_out_flagged);
        // An empty text means that the option was not given; it cannot be mistaken for a given
        // empty value, because "--profile-along=" is a usage error.
        EXPECT_EQ(options->profile_along, c.profile_along);
        EXPECT_EQ(arguments, c.rest);
    }
}

// Each wrong line yields a UsageError in place of the options. The message is compared whole, so a
// changed wording, option name or quoted value fails here.
TEST(OutputOptions, WrongOnesAreExplained) {
    struct Case {
        Arguments arguments;
        // Passed on as the second argument. When it is false, --plots is refused even with a good
        // value.
        bool plots_available;
        std::string message;
    };
    // A value that is missing at the end of the line, empty after '=' or an empty argument gives
    // the same message. The words for --profile-along are case-sensitive, so 'Aux1' is refused. A
    // '-' gets the list of accepted words there, whereas for --details it gets the explanation
    // about standard output.
    const std::vector<Case> cases = {
        {{"--dir", "x", "--plots"}, true, "option '--plots' needs a value"},
        {{"--details="}, true, "option '--details' needs a value"},
        {{"--plots", ""}, true, "option '--plots' needs a value"},
        {{"--plots", "p"}, false, "this build has no plots: --plots is not available"},
        {{"--details", "a.csv", "--details", "b.csv"}, true, "option '--details' is given twice"},
        {{"--plots=p", "--dir", "x", "--plots", "q"}, true, "option '--plots' is given twice"},
        {{"--details", "-"},
         true,
         "option '--details' takes no '-': standard output carries the result lines, so its "
         "output goes to a file or directory (write ./- for one named '-')"},
        {{"--plots", "p", "--profile-along", "Aux1"},
         true,
         "option '--profile-along' takes aux1, aux2 or sample, not 'Aux1'"},
        {{"--plots", "p", "--profile-along", "-"},
         true,
         "option '--profile-along' takes aux1, aux2 or sample, not '-'"},
        {{"--plots", "p", "--profile-along="}, true, "option '--profile-along' needs a value"},
        {{"--plots", "p", "--profile-along"}, true, "option '--profile-along' needs a value"},
        {{"--profile-along", "aux1", "--plots", "p", "--profile-along", "aux2"},
         true,
         "option '--profile-along' is given twice"},
        {{"--details", "d.csv", "--profile-along", "sample"},
         true,
         "option '--profile-along' needs --plots DIR2, which draws the profiles"},
        {{"--profile-along", "sample", "--plots", "p"},
         false,
         "this build has no plots: --plots is not available"},
        {{"--leave-out-flagged", "--dir", "x"},
         true,
         "option '--leave-out-flagged' needs --details FILE or --plots DIR2: the reports always "
         "count every kept replicate"},
        {{"--leave-out-flagged=yes", "--details", "d.csv"},
         true,
         "option '--leave-out-flagged' takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Arguments arguments = c.arguments;
        const auto taken = TakeOutputOptions(arguments, c.plots_available);
        const auto* error = std::get_if<UsageError>(&taken);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
    }
    // A build without plots refuses the request for plots, not the other outputs: --details alone
    // still succeeds with plots_available false.
    Arguments details_only = {"--details", "d.csv"};
    EXPECT_TRUE(std::holds_alternative<OutputOptions>(TakeOutputOptions(details_only, false)));
}

// One PictureNames serves the whole loop and remembers the names it has given out, so the order of
// the cases matters: the same scan listed three times gets no number, then -2, then -3.
TEST(PictureNames, NamedAfterTheScanFile) {
    PictureNames names;
    // The name has 250 + 2 + 5 = 257 bytes, too many even before ".png" is added. The "b" stands
    // in a literal of its own because it is a hexadecimal digit and would otherwise be read as
    // part of the escape before it.
    const std::string long_name = std::string(250, 'a') + "\xc3\xa9" + "b.txt";
    // A '/' becomes '_', so "sub/a.txt" and "sub_a.txt" compete for one name and the second is
    // numbered. "profile" gets -2 at its first use, so its plain name counts as taken from the
    // start. For the long name, ".png" leaves 251 bytes, which would split the "é", so 250 are
    // kept; "-2.png" leaves 249, and the result is exactly 255 bytes long.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"st01_r1.txt", "st01_r1.txt.png"},
        {"st01_r1.txt", "st01_r1.txt-2.png"},
        {"st01_r1.txt", "st01_r1.txt-3.png"},
        {"sub/a.txt", "sub_a.txt.png"},
        {"sub_a.txt", "sub_a.txt-2.png"},
        {"profile", "profile-2.png"},
        {"r\xc3\xa9plica \xff", "r\xc3\xa9plica \xff.png"},
        // Cut before the two bytes of the "é" that would not fit whole.
        {long_name, std::string(250, 'a') + ".png"},
        {long_name, std::string(249, 'a') + "-2.png"},
    };
    for (const auto& [listed, picture] : cases) {
        SCOPED_TRACE(listed);
        // For() is called once per case and its result kept, since a second call would give the
        // next number.
        const std::string name = names.For(listed);
        EXPECT_EQ(name, picture);
        // Common file systems allow 255 bytes in a file name. The number and the extension count
        // towards it, so the scan's name is what gets shortened.
        EXPECT_LE(name.size(), 255u);
    }
}

}  // namespace
}  // namespace kelmarin
