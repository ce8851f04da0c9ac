// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/kelmarin-batch/command_line.h"

namespace kelmarin {
namespace {

using Arguments = std::vector<std::string>;

// The parser does not read the list. It records the path and the place among the file names, so
// that the names can later be inserted there.
TEST(ListOptions, NamesFromAListGoWhereTheOptionStands) {
    struct Case {
        std::string name;
        Arguments arguments;
        Arguments file_names;
        std::string path;
        // The number of file names given before the option, not its index among the arguments: for
        // "--dir d a --files-from list b" it is 1, because only "a" comes before.
        std::size_t position;
        bool null_separated;
    };
    // The path "-" is passed on as it stands. --null has the same effect before and after
    // --files-from, so the parser cannot settle it while reading that option.
    const std::vector<Case> cases = {
        {"between names",
         {"--dir", "d", "a", "--files-from", "list", "b"},
         {"a", "b"},
         "list",
         1,
         false},
        {"before every name", {"--files-from=-", "--dir", "d", "a"}, {"a"}, "-", 0, false},
        {"after every name",
         {"--dir", "d", "a", "b", "--files-from", "-"},
         {"a", "b"},
         "-",
         2,
         false},
        {"--null before it", {"--null", "--dir", "d", "--files-from", "l"}, {}, "l", 0, true},
        {"--null after it", {"--dir", "d", "--files-from", "l", "--null"}, {}, "l", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto command = ParseCommandLine(c.arguments);
        const auto* request = std::get_if<BatchRequest>(&command);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->settings.FileNames, c.file_names);
        // The optional must hold a value before the lines below look into it.
        ASSERT_TRUE(request->name_list.has_value());
        EXPECT_EQ(request->name_list->path, c.path);
        EXPECT_EQ(request->name_list->position, c.position);
        EXPECT_EQ(request->name_list->null_separated, c.null_separated);
    }
}

// Behind "--" the option --files-from takes no value either: all three texts become names, and
// neither the list nor the quiet setting is touched.
TEST(ListOptions, AfterTheEndOfOptionsTheyAreFileNames) {
    const auto command =
        ParseCommandLine({"--dir", "d", "--", "--files-from", "--null", "--quiet"});
    const auto* request = std::get_if<BatchRequest>(&command);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->settings.FileNames, (Arguments{"--files-from", "--null", "--quiet"}));
    EXPECT_FALSE(request->name_list.has_value());
    EXPECT_FALSE(request->quiet);
}

// Quiet is off unless asked for. A version request is answered before the line is checked for
// completeness, so it needs neither --dir nor a FILE.
TEST(ListOptions, QuietAndVersion) {
    const auto quiet = ParseCommandLine({"--quiet", "--dir", "d", "a"});
    ASSERT_TRUE(std::holds_alternative<BatchRequest>(quiet));
    EXPECT_TRUE(std::get<BatchRequest>(quiet).quiet);
    // std::get throws if the line was refused, which fails the test as well.
    EXPECT_FALSE(std::get<BatchRequest>(ParseCommandLine({"--dir", "d", "a"})).quiet);
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(ParseCommandLine({"--version"})));
    EXPECT_TRUE(
        std::holds_alternative<VersionRequest>(ParseCommandLine({"--dir", "d", "--version"})));
}

TEST(ListOptions, WrongUsesAreExplained) {
    struct Case {
        Arguments arguments;
        std::string message;
    };
    // --null has no meaning without a list, so it is refused rather than ignored. A list stands in
    // for FILE but not for --dir, as the fourth case shows. "--quiet=yes" is looked up with its
    // value, finds no such option, and is reported by the part before '='.
    const std::vector<Case> cases = {
        {{"--dir", "d", "--null", "a"}, "option '--null' needs --files-from FILE"},
        {{"--dir", "d", "--files-from", "l", "--files-from", "m"},
         "option '--files-from' is given twice"},
        {{"--dir", "d", "--files-from"}, "option '--files-from' needs a value"},
        {{"--files-from", "l"}, "the option --dir DIR is required"},
        {{"--dir", "d", "--quiet=yes"}, "unknown option '--quiet'"},
    };
    // As above, a failed ASSERT in this loop ends the test, and the trace names the case by the
    // message it expected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto command = ParseCommandLine(c.arguments);
        const auto* error = std::get_if<UsageError>(&command);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
    }
}

}  // namespace
}  // namespace kelmarin
