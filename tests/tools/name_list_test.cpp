// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/name_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace kelmarin {
namespace {

using Names = std::vector<std::string>;
using namespace std::string_literals;

// One list and the names it must give. The table is shared by the tests that feed a list whole and
// in pieces, because the way the bytes arrive must not change the result.
struct ListCase {
    std::string name;
    std::string bytes;
    bool null_separated;
    Names expected;
};

// The list's bytes arrive in pieces that split it after each of `cuts` bytes.
Names Parse(const ListCase& c, const std::vector<std::size_t>& cuts) {
    // A new parser for each list, since it holds the unfinished name between calls to Feed. The
    // cuts must rise and stay within the list, or the lengths taken below would be wrong.
    NameListParser parser(c.null_separated);
    Names names;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        // Feed appends the names it has completed and returns false when it refuses a byte; no
        // case in the table should make it do so.
        EXPECT_TRUE(parser.Feed(std::string_view(c.bytes).substr(from, cut - from), names));
        from = cut;
    }
    // The rest after the last cut: the whole list when there are no cuts, and an empty piece when
    // the cut is at the end.
    EXPECT_TRUE(parser.Feed(std::string_view(c.bytes).substr(from), names));
    // Finish hands over a last name that has no terminator. Without it "a.txt\nb.txt" would give
    // just "a.txt".
    parser.Finish(names);
    return names;
}

// Lists with NUL bytes need the s suffix, because a plain literal would end at its first NUL. In
// line mode one CR before the line feed, or at the very end, is dropped: "a.txt\r\r\n" keeps its
// first CR, and a line of "\r\n" counts as empty. In NUL mode CRs and line feeds belong to the
// name.
const std::vector<ListCase> ListCases = {
    {"one name a line", "a.txt\nb.txt\n", false, {"a.txt", "b.txt"}},
    {"last line without a line feed", "a.txt\nb.txt", false, {"a.txt", "b.txt"}},
    {"CR LF line ends", "a.txt\r\nb.txt\r\n", false, {"a.txt", "b.txt"}},
    {"last line ending in CR only", "a.txt\r\nb.txt\r", false, {"a.txt", "b.txt"}},
    {"only one CR dropped", "a.txt\r\r\n", false, {"a.txt\r"}},
    {"CR inside a name kept", "a\rb\n", false, {"a\rb"}},
    {"empty lines skipped", "\na.txt\n\n\r\nb.txt\n\n", false, {"a.txt", "b.txt"}},
    {"blanks and tabs kept", " a.txt \n\tb\n", false, {" a.txt ", "\tb"}},
    {"bytes that are not UTF-8 kept", "\xff\xfe.txt\n", false, {"\xff\xfe.txt"}},
    {"nothing", "", false, {}},
    {"NUL-separated", "a.txt\0b.txt\0"s, true, {"a.txt", "b.txt"}},
    {"NUL-separated, no NUL at the end", "a.txt\0b.txt"s, true, {"a.txt", "b.txt"}},
    {"NUL-separated names keep line feeds and CRs", "a\nb\0c\r\0 \0"s, true, {"a\nb", "c\r", " "}},
    {"NUL-separated, empty names skipped", "\0\0a\0\0"s, true, {"a"}},
};

TEST(NameList, WholeList) {
    for (const ListCase& c : ListCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c, {}), c.expected);
    }
}

TEST(NameList, ListArrivingInPiecesCutAnywhere) {
    for (const ListCase& c : ListCases) {
        // The cuts at 0 and at the full size feed an empty piece, which must change nothing. The
        // hard cut lies between CR and LF: in "a.txt\r\n" the piece "a.txt\r" does not yet show
        // whether the CR belongs to the name.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            SCOPED_TRACE(c.name + ", cut after byte " + std::to_string(cut));
            EXPECT_EQ(Parse(c, {cut}), c.expected);
        }
        std::vector<std::size_t> every_byte;
        // The last byte needs no cut, as Parse feeds what remains. An empty list gets no cuts at
        // all.
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) every_byte.push_back(cut);
        SCOPED_TRACE(c.name + ", a byte at a time");
        EXPECT_EQ(Parse(c, every_byte), c.expected);
    }
}

TEST(NameList, NulByteInALineListIsRefused) {
    for (const std::size_t cut : {0, 3, 6, 8}) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        const std::string bytes = "a.txt\nb\0.txt\n"s;
        NameListParser parser(false);
        Names names;
        const bool first = parser.Feed(std::string_view(bytes).substr(0, cut), names);
        // The second piece is fed only if the first was accepted, so the parser is not used after
        // a refusal.
        const bool second = first && parser.Feed(std::string_view(bytes).substr(cut), names);
        EXPECT_FALSE(first && second);
        EXPECT_EQ(parser.Error(), "line 2 holds a NUL byte (names ended by NUL bytes need --null)");
    }
}

// A campaign far past the command line's limit, read through the stream's buffer many times.
TEST(NameList, HundredThousandNamesFromAStream) {
    for (const bool null_separated : {false, true}) {
        SCOPED_TRACE(null_separated ? "NUL-separated" : "one a line");
        Names expected;
        std::string bytes;
        for (int i = 0; i < 100000; ++i) {
            // Each name differs by its number, so a lost, doubled or misplaced one shows up in the
            // comparison. The names come to about two million bytes.
            expected.push_back("campaign_" + std::to_string(i) + "_r" + std::to_string(i % 3) +
                               ".txt");
            bytes += expected.back() + (null_separated ? '\0' : '\n');
        }
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
        // Moves back to the start; the C standard also requires a repositioning or flush between
        // writing a stream and reading from it.
        std::rewind(stream);
        // A name already present shows that ReadNameList appends to the vector and does not
        // replace its content.
        Names names{"given first"};
        EXPECT_EQ(ReadNameList(stream, null_separated, names), std::nullopt);
        std::fclose(stream);
        expected.insert(expected.begin(), "given first");
        EXPECT_EQ(names, expected);
    }
}

// Position 0 is before the given names and 2, equal to their count, is behind the last. The names
// of the list keep their order in each place.
TEST(NameList, ListInsertedAtTheOptionsPlace) {
    test_support::TempDir dir;
    const std::string list = dir.Write("list", "x\ny\n");
    struct Case {
        std::size_t position;
        Names expected;
    };
    for (const Case& c : {Case{0, {"x", "y", "a", "b"}}, Case{1, {"a", "x", "y", "b"}},
                          Case{2, {"a", "b", "x", "y"}}}) {
        SCOPED_TRACE(c.position);
        // A new vector for each case, because the insertion changes it.
        Names names{"a", "b"};
        EXPECT_EQ(InsertNameList({list, false, c.position}, names), std::nullopt);
        EXPECT_EQ(names, c.expected);
    }
}

TEST(NameList, ListThatCannotBeReadIsNamed) {
    test_support::TempDir dir;
    const std::string missing = dir.str() + "/missing";
    // The s suffix keeps the NUL and the bytes behind it in the file.
    const std::string with_nul = dir.Write("with_nul", "a\0b\n"s);
    struct Case {
        std::string path;
        std::string message;
    };
    // The first two reasons are the system's error texts, the third is the parser's own. Each is
    // put behind the path, so that the user knows which list failed.
    const std::vector<Case> cases = {
        {missing, "cannot read the list of names '" + missing + "': No such file or directory"},
        {dir.str(), "cannot read the list of names '" + dir.str() + "': Is a directory"},
        {with_nul, "cannot read the list of names '" + with_nul +
                       "': line 1 holds a NUL byte (names ended by NUL bytes need --null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Names names{"a"};
        EXPECT_EQ(InsertNameList({c.path, false, 0}, names), c.message);
        // After a failure the given names are as they were before the call.
        EXPECT_EQ(names, Names{"a"});
    }
}

// A list without names is a run over nothing unless names were given as arguments too.
TEST(NameList, NoNamesAtAllIsRefused) {
    test_support::TempDir dir;
    const std::string empty = dir.Write("empty", "");
    // Three lines, one of them ended by CR LF, and none of them gives a name.
    const std::string blank_lines = dir.Write("blank_lines", "\n\r\n\n");
    struct Case {
        std::string name;
        std::string path;
        Names given;
        // Empty where the list is accepted, as InsertNameList returns a message only for a
        // failure.
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"empty list",
         empty,
         {},
         "the list of names '" + empty +
             "' holds no names and no FILE is given: there is nothing to analyse"},
        {"only empty lines",
         blank_lines,
         {},
         "the list of names '" + blank_lines +
             "' holds no names and no FILE is given: there is nothing to analyse"},
        {"empty list beside a given name", empty, {"a"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Names names = c.given;
        // An empty list is refused when `names` is empty too. With "a" given there is still
        // something to analyse, so the same file is accepted.
        EXPECT_EQ(InsertNameList({c.path, false, 0}, names), c.message);
        EXPECT_EQ(names, c.given);
    }
}

}  // namespace
}  // namespace kelmarin
