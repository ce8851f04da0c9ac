// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/quoted_excerpt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmarin {
namespace {

// Runs the three functions that make file bytes fit to print in a message against tables of input
// and expected text. QuotedExcerpt escapes every byte outside printable ASCII and cuts at a byte
// limit, QuotedName keeps readable UTF-8 and the whole length, and ShownName cuts by characters
// without quoting. The rows are independent, and each is traced by its name so that a failure says
// which one broke.
TEST(QuotedExcerpt, ShowsOnlyPrintableAscii) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string quoted;
    };
    // The limit is 5 for all rows. Six 'z' bytes give five and then dots, which stand outside the
    // closing quote so they cannot be taken for content. The row with a NUL passes its length, 5,
    // because a plain literal would end at the NUL.
    const std::vector<Case> cases = {
        {"plain text", "n/a", "'n/a'"},
        {"empty", "", "''"},
        {"NUL, DEL and a tab", std::string("a\0b\x7f\t", 5), "'a\\x00b\\x7f\\x09'"},
        // A C1 control written in UTF-8 (U+009B, a terminal's CSI), and a Latin-1 byte.
        {"bytes above ASCII",
         "\xc2\x9b"
         "2J\xe9",
         "'\\xc2\\x9b2J\\xe9'"},
        {"backslash and quote", "a\\'b", "'a\\\\\\'b'"},
        {"exactly the limit", std::string(5, 'z'), "'zzzzz'"},
        {"one past the limit", std::string(6, 'z'), "'zzzzz'..."},
        // The cut counts the file's bytes, not the escaped text.
        {"escaped bytes at the cut", std::string(6, '\x1b'), "'\\x1b\\x1b\\x1b\\x1b\\x1b'..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuotedExcerpt(c.bytes, 5), c.quoted);
    }
}

TEST(QuotedName, KeepsCharactersAndEscapesWhatMovesTheCursor) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string quoted;
    };
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\xff1" would be one oversized escape, not the byte ff and the digit 1.
    const std::vector<Case> cases = {
        {"plain path", "d/st01_r1.txt", "'d/st01_r1.txt'"},
        {"accented letters stay", "d\xc3\xa5ta/r\xc3\xa9plica", "'d\xc3\xa5ta/r\xc3\xa9plica'"},
        {"carriage return at the end", "d/s.txt\r", "'d/s.txt\\x0d'"},
        {"escape sequence", "\x1b[2Jx", "'\\x1b[2Jx'"},
        {"C1 control in UTF-8",
         "a\xc2\x9b"
         "2J",
         "'a\\xc2\\x9b2J'"},
        {"right-to-left override", "a\xe2\x80\xaetxt", "'a\\xe2\\x80\\xaetxt'"},
        {"not UTF-8",
         "odd\xff"
         "1",
         "'odd\\xff1'"},
        {"cut character", "a\xc3", "'a\\xc3'"},
        {"overlong slash", "a\xc0\xaf", "'a\\xc0\\xaf'"},
        {"quote and backslash", "it's\\", "'it\\'s\\\\'"},
        {"longer than an excerpt", std::string(300, 'n'), "'" + std::string(300, 'n') + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuotedName(c.bytes), c.quoted);
    }
}

std::string Repeated(const std::string& text, std::size_t times) {
    std::string repeated;
    for (std::size_t k = 0; k < times; ++k) repeated += text;
    return repeated;
}

TEST(ShownName, CutsLongNamesBetweenCharacters) {
    const std::string a_ring = "\xc3\xa5";  // one character, two bytes
    const std::string ellipsis = "\xe2\x80\xa6";
    // One character short of the limit, so each row decides with what it appends whether the text
    // just fits or is cut.
    const std::string almost = std::string(ShownNameLength - 1, 'n');
    struct Case {
        std::string name;
        std::string bytes;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"short", "H2O2", "H2O2"},
        {"empty", "", ""},
        {"exactly the length", almost + "n", almost + "n"},
        {"one past the length", almost + "nn", almost + "n" + ellipsis},
        {"two-byte characters count once", Repeated(a_ring, ShownNameLength),
         Repeated(a_ring, ShownNameLength)},
        {"a two-byte character at the cut", almost + a_ring + a_ring, almost + a_ring + ellipsis},
        // A lone lead byte is a character of its own and takes nothing after it along.
        {"a broken character at the cut", almost + "\xc3zz", almost + "\xc3" + ellipsis},
        {"120 KB", std::string(120 * 1024, 'x'), std::string(ShownNameLength, 'x') + ellipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownName(c.bytes), c.shown);
    }
}

}  // namespace
}  // namespace kelmarin
