#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmarin {
namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, DefaultsAreTheSettingsScreensInitialTexts) {
    const auto command = ParseCommandLine({"--dir", "data", "a.txt", "b.txt"});
    const auto* settings = std::get_if<SettingsSnapshot>(&command);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->directory, "data");
    EXPECT_EQ(settings->file_names, (Arguments{"a.txt", "b.txt"}));
    EXPECT_EQ(settings->replicates_text, "3");
    EXPECT_EQ(settings->omit_text, " 1");
    EXPECT_EQ(settings->smoothing_text, "9");
    EXPECT_TRUE(settings->oxygen_checked);
    EXPECT_EQ(settings->vi_text, "0.17");
    EXPECT_EQ(settings->vf_text, "0.66");
}

TEST(CommandLine, TextsAreTakenExactlyAsGiven) {
    const auto command =
        ParseCommandLine({"--replicates", " 02", "--omit=-1", "--smoothing", "", "--no-oxygen",
                          "--vi", "0,2", "--vf=x=y", "--dir=d/", "--", "--dir", "-", "a b"});
    const auto* settings = std::get_if<SettingsSnapshot>(&command);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->replicates_text, " 02");
    EXPECT_EQ(settings->omit_text, "-1");
    EXPECT_EQ(settings->smoothing_text, "");
    EXPECT_FALSE(settings->oxygen_checked);
    EXPECT_EQ(settings->vi_text, "0,2");
    EXPECT_EQ(settings->vf_text, "x=y");
    EXPECT_EQ(settings->directory, "d/");
    EXPECT_EQ(settings->file_names, (Arguments{"--dir", "-", "a b"}));
}

TEST(CommandLine, WrongCommandLinesAreExplained) {
    struct Case {
        Arguments arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"a.txt"}, "the option --dir DIR is required"},
        {{"--dir", "d", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--dir", "d", "-x"}, "unknown option '-x'"},
        {{"--dir"}, "option '--dir' needs a value"},
        {{"--dir", "d", "--vi"}, "option '--vi' needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto command = ParseCommandLine(c.arguments);
        const auto* error = std::get_if<UsageError>(&command);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
    }
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine({"--dir", "d", "--help"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine({"-h"})));
}

}  // namespace
}  // namespace kelmarin
