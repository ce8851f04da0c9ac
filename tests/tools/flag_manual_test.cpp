// SPDX-License-Identifier: GPL-3.0-or-later
// The flag codes go into tables that scripts read, and the manual page is where a user looks
// them up: every code the engine can write must stand there with its meaning, and in --help.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/quality_flags.h"
#include "tools/kelmarin-batch/command_line.h"

namespace kelmarin {
namespace {

// The manual page's source with its escaped hyphens as the reader sees them.
std::string ManualText() {
    std::ifstream file(std::string(KELMARIN_MANUAL_DIR) + "/kelmarin-batch.1.in");
    std::ostringstream text;
    text << file.rdbuf();
    std::string page = text.str();
    for (std::size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at))
        page.erase(at, 1);
    return page;
}

TEST(FlagManual, EveryCodeHasItsRowWithItsMeaning) {
    const std::string manual = ManualText();
    ASSERT_NE(manual.find(".SH \"QUALITY FLAGS\""), std::string::npos);
    for (QualityFlag flag : AllQualityFlags()) {
        const std::string code(FlagCode(flag));
        SCOPED_TRACE(code);
        // A table row: the code at the start of a line, a tab, what it is of, then the meaning.
        const auto row = manual.find("\n" + code + "\t");
        ASSERT_NE(row, std::string::npos);
        const auto next_row = manual.find("\nT}", row);
        ASSERT_NE(next_row, std::string::npos);
        EXPECT_NE(manual.substr(row, next_row - row).find(std::string(FlagMeaning(flag))),
                  std::string::npos);
    }
}

TEST(FlagManual, HelpNamesEveryCode) {
    const std::string help = BatchUsage;
    for (QualityFlag flag : AllQualityFlags())
        EXPECT_NE(help.find(std::string(FlagCode(flag))), std::string::npos) << FlagCode(flag);
}

}  // namespace
}  // namespace kelmarin
