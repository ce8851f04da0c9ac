// SPDX-License-Identifier: GPL-3.0-or-later
// The reader pairs the data section's numbers in reading order, whatever its lines; a data line
// that does not hold exactly one potential and one current makes its pairs doubtful, and only
// such a line may say so: line ends, blanks and tabs of a regular file never do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/scan_reader.h"
#include "tests/support/scan_file.h"
#include "tests/support/temp_dir.h"

namespace kelmarin {
namespace {

using test_support::ScanFile;
using test_support::TempDir;

// Pairs of every line end, past the 64 KiB the reader reads at a time, so that line feeds and
// numbers fall on the chunks' edges.
std::string ManyLines(const std::string& line_end) {
    std::string data;
    for (int i = 0; i < 9000; ++i)
        data += "-0." + std::to_string(i) + " 1." + std::to_string(i % 97) + "e-9" + line_end;
    return data;
}

TEST(IrregularData, OnlyALineThatIsNotOnePairIsIrregular) {
    struct Case {
        std::string name;
        std::string data;
        bool irregular;
    };
    const std::string many = ManyLines("\r\n");
    const std::vector<Case> cases = {
        {"one pair a line", "-0.1 1e-9\n-0.2 2e-9\n", false},
        {"CR LF", "-0.1 1e-9\r\n-0.2 2e-9\r\n", false},
        {"blanks and tabs around and between", "  -0.1\t\t1e-9 \t\n\t-0.2   2e-9  \n", false},
        {"a last line without a line feed", "-0.1 1e-9\n-0.2 2e-9", false},
        {"blank lines between and after", "-0.1 1e-9\n\n\r\n-0.2 2e-9\n\n", false},
        {"a carriage return inside a line", "-0.1\r 1e-9\r\r\n-0.2 2e-9\n", false},
        {"a word that is not a number ends the data", "-0.1 1e-9\nEND\n-0.2 2e-9\n", false},
        {"no data", "", false},
        {"thousands of CR LF lines over the reading chunks", many, false},
        {"a line split in two", "-0.1 1e-9\n-0.2\n2e-9\n-0.3 3e-9\n", true},
        {"the first line split in two", "-0.1\n1e-9\n-0.2 2e-9\n", true},
        {"two pairs on one line", "-0.1 1e-9 -0.2 2e-9\n-0.3 3e-9\n", true},
        {"five columns", "-0.1 1e-9 7 8 9\n-0.2 2e-9 7 8 9\n", true},
        {"one column", "-0.1\n-0.2\n-0.3\n-0.4\n", true},
        {"a last line holding only a potential", "-0.1 1e-9\n-0.2 2e-9\n-0.3\n", true},
        {"a line split in two after thousands of lines", many + "-0.1\r\n1e-9\r\n", true},
    };
    TempDir dir;
    auto state = std::make_unique<EngineState>();
    const std::string header = ScanFile{}.Header();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->Reader.ReadScanFile(dir.Write("scan.txt", header + c.data), state->Scan,
                                   state->Header);
        ASSERT_EQ(state->Header.FileLabel, "S1");
        EXPECT_EQ(state->Reader.IrregularData(), c.irregular);
    }
}

// What one file found is not carried into the next.
TEST(IrregularData, EachFileOnItsOwn) {
    TempDir dir;
    auto state = std::make_unique<EngineState>();
    const std::string header = ScanFile{}.Header();
    const std::string irregular = dir.Write("irregular.txt", header + "-0.1\n1e-9\n");
    const std::string regular = dir.Write("regular.txt", header + "-0.1 1e-9\n");
    const std::string not_scan = dir.Write("notes.txt", "notes\n");
    struct Read {
        std::string path;
        bool irregular;
    };
    for (const Read& read : std::vector<Read>{
             {irregular, true}, {regular, false}, {irregular, true}, {not_scan, false}}) {
        SCOPED_TRACE(read.path);
        state->Reader.ReadScanFile(read.path, state->Scan, state->Header);
        EXPECT_EQ(state->Reader.IrregularData(), read.irregular);
    }
}

}  // namespace
}  // namespace kelmarin
