// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "engine/extended_math.h"
#include "engine/number_text.h"
#include "engine/run_error.h"
#include "engine/scan_data.h"
#include "engine/scan_settings.h"
#include "engine/scan_steps.h"
#include "tests/support/scan_file.h"
#include "tests/support/temp_dir.h"

namespace kelmarin {
namespace {

using test_support::ScanFile;
using test_support::TempDir;

struct Fields {
    std::string label;
    std::string date;
    std::string time;
    std::string aux1;
    std::string aux2;
};

const Fields StandardFields = {"S1", "2026-03-14", "10:15:30 AM", "St01", "0.5"};

void ExpectFields(const ScanHeader& header, const Fields& expected) {
    EXPECT_EQ(header.FileLabel, expected.label);
    EXPECT_EQ(header.Date, expected.date);
    EXPECT_EQ(header.Time, expected.time);
    EXPECT_EQ(header.Aux1, expected.aux1);
    EXPECT_EQ(header.Aux2, expected.aux2);
}

// A scan file as lines, so that a case can edit single lines of the header. Every ignored line
// holds a ':' and a word of its own: a reader that lands on the wrong line picks up that word
// instead of the field's.
struct Layout {
    std::vector<std::string> lines;
    std::string line_end = "\n";

    std::string& Line(int number) { return lines[number - 1]; }
    void Erase(int number) { lines.erase(lines.begin() + (number - 1)); }
    void InsertAfter(int number, std::string text) {
        lines.insert(lines.begin() + number, std::move(text));
    }
    // Keeps lines 1..count only.
    void KeepFirst(int count) { lines.resize(count); }

    std::string Text() const {
        std::string text;
        for (const auto& line : lines) text += line + line_end;
        return text;
    }
};

// Lines 1 to 58 of the instrument's header, then two data lines: (0.25 V, 1.2346 nA) and
// (0.5 V, 2.3457 nA).
Layout StandardLayout() {
    Layout layout;
    auto& l = layout.lines;
    l.push_back("AIS export: e1");
    for (int n = 2; n <= 4; ++n)
        l.push_back("Instrument " + std::to_string(n) + ": i" + std::to_string(n));
    l.push_back("File label: S1");
    l.push_back("Date: 2026-03-14");
    l.push_back("Time: 10:15:30 AM");
    for (int n = 8; n <= 27; ++n)
        l.push_back("Setting " + std::to_string(n) + ": s" + std::to_string(n));
    l.push_back("Station: St01");
    for (int n = 29; n <= 54; ++n)
        l.push_back("Setting " + std::to_string(n) + ": s" + std::to_string(n));
    l.push_back("Depth (m): 0.5");
    l.push_back("Note 56: n56");
    l.push_back("Note 57: n57");
    l.push_back("Potential/V: Current/A");
    l.push_back("-0.25 1.23456e-9");
    l.push_back("-0.5\t2.34567e-9");
    return layout;
}

// One reader, one set of arrays and one header across every read of a test, as in a batch. A
// scan file is then smoothed, as the run's next step does.
class ScanReaderTest : public ::testing::Test {
protected:
    std::unique_ptr<EngineState> state = std::make_unique<EngineState>();
    ScanReader& reader = state->Reader;
    ScanArrays* const scan = &state->Scan;
    ScanHeader& header = state->Header;
    TempDir dir;

    void ReadPath(const std::string& path, std::string_view smoothing = "0") {
        reader.ReadScanFile(path, *scan, header);
        if (header.FileLabel != NotScanDataFile)
            SmoothScanStep(ConvertHalfWidth(smoothing).Value(), *state);
    }
    void Read(std::string_view bytes, std::string_view smoothing = "0") {
        ReadPath(dir.Write("scan.txt", bytes), smoothing);
    }
};

// ---------------------------------------------------------------------------------------------
// The header

struct HeaderCase {
    std::string name;
    std::function<void(Layout&)> edit;
    Fields expected = StandardFields;
};

// A skipped line of `length` characters in place of line `number`; a line longer than 99
// characters takes more than one line skip, so the `extra_skips` ignored lines from
// `first_erased` on are removed to keep the fields where the skips now end.
std::function<void(Layout&)> LongLine(int number, int length, int extra_skips, int first_erased,
                                      std::string line_end = "\n") {
    return [=](Layout& layout) {
        layout.Line(number) = std::string(length, 'x');
        for (int i = 0; i < extra_skips; ++i) layout.Erase(first_erased);
        layout.line_end = line_end;
    };
}

TEST_F(ScanReaderTest, HeaderFields) {
    const std::string long_label(40, 'L');
    const std::string very_long_aux2(HeaderWordLimit, '7');
    const std::vector<HeaderCase> cases = {
        {"the instrument's layout", [](Layout&) {}},
        {"CR LF line ends", [](Layout& l) { l.line_end = "\r\n"; }},
        {"blanks and a tab before AIS", [](Layout& l) { l.Line(1) = " \t AIS export: e1"; }},
        {"blank lines before the AIS line shift the whole layout",
         [](Layout& l) {
             l.lines.insert(l.lines.begin(), {"", "   "});
         }},
        {"a carriage return inside the first word is dropped",
         [](Layout& l) { l.Line(1) = "A\rIS export: e1"; }},
        {"a carriage return inside a field word is dropped",
         [](Layout& l) { l.Line(5) = "File label: S\r1"; }},
        {"tab, vertical tab and form feed separate words",
         [](Layout& l) {
             l.Line(5) = "File label:\tS1\t";
             l.Line(7) = "Time:\v10:15:30\fAM";
         }},
        // The label's colon search runs on from line 5 into line 6; the date follows its ':'
        // without a blank.
        {"a colon search crosses lines",
         [](Layout& l) {
             l.Line(5) = "File label";
             l.Line(6) = "(continued):S1  Date:2026-03-14";
         }},
        // Each colon search starts right after the word before it, so a ':' after the label
        // on its line is the date's, and the time takes the old date and the next word.
        {"a further colon on the label's line is the date's",
         [](Layout& l) { l.Line(5) = "File label: S1 (id: 7)"; },
         {"S1", "7)", "2026-03-14 Time:", "St01", "0.5"}},
        {"a single-word time line takes the next line's first word; later lines move down",
         [](Layout& l) {
             l.Line(7) = "Time: 10:15:30";
             l.InsertAfter(7, "AM later: words");
         }},
        {"a skipped line of 99 characters takes one skip", LongLine(10, 99, 0, 0)},
        {"a skipped line of 99 characters and CR LF takes one skip",
         LongLine(10, 99, 0, 0, "\r\n")},
        {"a skipped line of 100 characters takes two skips", LongLine(10, 100, 1, 27)},
        {"a skipped line of 150 characters takes two skips", LongLine(10, 150, 1, 27)},
        {"a skipped line of 199 characters takes two skips", LongLine(10, 199, 1, 27)},
        {"a skipped line of 200 characters takes three skips", LongLine(10, 200, 2, 26)},
        {"a long line before the label", LongLine(2, 150, 1, 4)},
        {"a long line before Aux2", LongLine(40, 150, 1, 54)},
        {"a long line before the data", LongLine(56, 150, 1, 58)},
        {"words longer than 19 characters are kept whole, up to the limit of a header word",
         [&](Layout& l) {
             l.Line(5) = "File label: " + long_label;
             l.Line(55) = "Depth (m): " + very_long_aux2;
         },
         {long_label, "2026-03-14", "10:15:30 AM", "St01", very_long_aux2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout = StandardLayout();
        c.edit(layout);
        Read(layout.Text());
        ExpectFields(header, c.expected);
        // The data section starts where the header's skips end.
        ASSERT_EQ(scan->ScanPointCount, 2);
        EXPECT_EQ(scan->ScanPotential[0], 0.25);
        EXPECT_EQ(scan->ScanCurrent[1], 2.3457);
    }
}

const std::string TooLongHeaderWord =
    "its header holds a word of more than 65536 bytes, which no scan file has";

TEST_F(ScanReaderTest, FirstWordOtherThanAisIsNoScanFile) {
    struct NotScanCase {
        std::string name;
        std::optional<std::string> content;  // none: the path names no regular file
        std::function<std::string(const TempDir&)> path = {};
        std::string problem = {};  // why the reader could not read it, if it could not
    };
    const std::string rest = [] {
        Layout layout = StandardLayout();
        layout.Line(1) = "export: e1";
        return layout.Text();
    }();
    const std::vector<NotScanCase> cases = {
        {"a missing file", std::nullopt, [](const TempDir& d) { return d.str() + "/missing.txt"; },
         "No such file or directory"},
        {"a directory", std::nullopt,
         [](const TempDir& d) {
             std::filesystem::create_directories(d.path() / "sub");
             return (d.path() / "sub").string();
         },
         "it is a directory"},
        // A regular file whose first read fails: the memory at address 0 is never mapped.
        {"a file that fails to read", std::nullopt,
         [](const TempDir&) { return std::string("/proc/self/mem"); }, "Input/output error"},
        {"an empty file", ""},
        {"white space only", " \n\t\r\n\v\f\n"},
        {"ais in lower case", "ais " + rest},
        {"AISX", "AISX " + rest},
        {"xAIS", "xAIS " + rest},
        {"AIS with a colon", "AIS: " + rest},
        {"AIS and 20 more letters", "AISabcdefghijklmnopqrst " + rest},
        {"a byte order mark before AIS",
         "\xEF\xBB\xBF"
         "AIS " +
             rest},
        {"byte 26 before AIS",
         "\x1a"
         "AIS " +
             rest},
        {"AIS as the second word", "Data AIS " + rest},
        {"a header word longer than the limit",
         [] {
             Layout layout = StandardLayout();
             layout.Line(5) = "File label: " + std::string(HeaderWordLimit + 1, 'L');
             return layout.Text();
         }(),
         {},
         TooLongHeaderWord},
        {"the time's second word longer than the limit",
         [] {
             Layout layout = StandardLayout();
             layout.Line(7) = "Time: 10:15:30 " + std::string(HeaderWordLimit + 1, 'M');
             return layout.Text();
         }(),
         {},
         TooLongHeaderWord},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A scan file first: a file that is not one leaves everything but the label as it was.
        Layout first = StandardLayout();
        first.Line(5) = "File label: First";
        first.Line(6) = "Date: 2001-01-01";
        first.Line(7) = "Time: 09:00:00 PM";
        first.Line(28) = "Station: A1";
        first.Line(55) = "Depth (m): A2";
        Read(first.Text(), "1");
        ASSERT_EQ(header.FileLabel, "First");
        scan->SmoothedCurrent[NoChoiceIndex] = 123.0;  // shows whether the end marker is set
        const auto before = std::make_unique<ScanArrays>(*scan);

        const std::string path = c.content ? dir.Write("other.txt", *c.content) : c.path(dir);
        // The smoothing text is converted only for a scan file.
        EXPECT_NO_THROW(ReadPath(path, "abc"));
        EXPECT_EQ(reader.Problem(), c.problem);
        ExpectFields(header,
                     {std::string(NotScanDataFile), "2001-01-01", "09:00:00 PM", "A1", "A2"});
        EXPECT_EQ(scan->ScanPointCount, 2);
        EXPECT_EQ(scan->ScanPotential, before->ScanPotential);
        EXPECT_EQ(scan->ScanCurrent, before->ScanCurrent);
        EXPECT_EQ(scan->SmoothedCurrent, before->SmoothedCurrent);
    }
}

TEST_F(ScanReaderTest, FileEndingInsideTheHeaderIsAScanFileWithoutPoints) {
    struct TruncatedCase {
        std::string name;
        std::string text;
        Fields expected;
    };
    const auto first_lines = [](int count) {
        Layout layout = StandardLayout();
        layout.KeepFirst(count);
        return layout.Text();
    };
    const std::vector<TruncatedCase> cases = {
        {"AIS alone", "AIS", {}},
        {"AIS and a line break", "AIS\n", {}},
        {"after the label line", first_lines(5), {"S1", "", "", "", ""}},
        {"after the date line", first_lines(6), {"S1", "2026-03-14", "", "", ""}},
        {"inside the lines after the time",
         first_lines(20),
         {"S1", "2026-03-14", "10:15:30 AM", "", ""}},
        {"after the Aux1 line", first_lines(30), {"S1", "2026-03-14", "10:15:30 AM", "St01", ""}},
        {"before the data", first_lines(57), StandardFields},
        {"byte 26 after the date line",
         first_lines(6) + "\x1a" + StandardLayout().Text(),
         {"S1", "2026-03-14", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A complete scan file first, so that fields or points left from it would show.
        Layout full = StandardLayout();
        full.Line(55) = "Depth (m): Old";
        Read(full.Text());
        ASSERT_EQ(scan->ScanPointCount, 2);
        scan->SmoothedCurrent[NoChoiceIndex] = 123.0;

        Read(c.text, "2");
        ExpectFields(header, c.expected);
        EXPECT_EQ(scan->ScanPointCount, 0);
        EXPECT_EQ(scan->SmoothedCurrent[NoChoiceIndex], EndMarker);
    }
}

// ---------------------------------------------------------------------------------------------
// The data section

// Equal as doubles and of the same sign, so that a negative zero shows.
void ExpectSame(double actual, double expected) {
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << actual << " vs " << expected;
}

// The warning of a data section ended by a word.
std::vector<std::string> DataEndWarnings(const std::string& ended_by, const std::string& path) {
    if (ended_by.empty()) return {};
    return {"The data section of the scan file '" + path + "' ended " + ended_by +
            "; the points after it were not measured."};
}

TEST_F(ScanReaderTest, DataSection) {
    struct DataCase {
        std::string name;
        std::string data;                               // after the 58 header lines
        std::vector<std::pair<double, double>> points;  // (volts, nanoamperes)
        // How the warning says the data section ended, when a word ended it.
        std::string ended_by = {};
    };
    const std::string five =
        "-0.1 1.23456e-9\n-0.2 1.23456e-9\n-0.3 1.23456e-9\n-0.4 1.23456e-9\n-0.5 1.23456e-9";
    const std::vector<std::pair<double, double>> five_points = {
        {0.1, 1.2346}, {0.2, 1.2346}, {0.3, 1.2346}, {0.4, 1.2346}, {0.5, 1.2346}};
    const std::vector<DataCase> cases = {
        {"five lines with a final line break", five + "\n", five_points},
        {"five lines without a final line break", five, five_points},
        {"a last line holding only a potential is not counted", five + "\n-0.6\n", five_points},
        {"no data", "", {}},
        {"sign inverted; current in nA rounded up to 0.0001", "-0.5 1.23456e-9\n", {{0.5, 1.2346}}},
        {"rounding up goes towards positive infinity", "0.5 -1.23456e-9\n", {{-0.5, -1.2345}}},
        // 1e-14 A is 1e-5 nA: up to 0.0001, and from below zero up to negative zero. A file
        // potential of 0 times -1.0 is negative zero too.
        {"tiny currents and zero potentials",
         "-0 1e-14\n0 -1e-14\n",
         {{0.0, 0.0001}, {-0.0, -0.0}}},
        {"signs, exponents in either case",
         "+0.5 +2.34567E-9\n-5e-1 1.23456e-9\n",
         {{-0.5, 2.3457}, {0.5, 1.2346}}},
        {"pairs need no line structure",
         "-0.1\n1.23456e-9 -0.2\n\n\t2.34567e-9",
         {{0.1, 1.2346}, {0.2, 2.3457}}},
        {"a word that is not a number ends the data; the pairs before it count",
         "-0.1 1.23456e-9\n-0.2 2.34567e-9\nEND\n-0.3 1.23456e-9\n",
         {{0.1, 1.2346}, {0.2, 2.3457}},
         "at line 61 by 'END', which is not a number"},
        {"a current that is not a number ends the data",
         "-0.1 1.23456e-9\n-0.2 n/a\n-0.3 1e-9\n",
         {{0.1, 1.2346}},
         "at line 60 by 'n/a', which is not a number"},
        {"inf is not a number here",
         "-0.1 1.23456e-9\ninf 1e-9\n",
         {{0.1, 1.2346}},
         "at line 60 by 'inf', which is not a number"},
        // Lines are counted by their line feeds; a carriage return alone ends no line.
        {"lines are counted in a file with CR LF and stray CRs",
         "-0.1 1.23456e-9\r\n\r-0.2\r 1e-9\r\n\r\nx\r\n",
         {{0.1, 1.2346}, {0.2, 1.0}},
         "at line 62 by 'x', which is not a number"},
        // Nothing the file holds reaches a terminal as a control character.
        {"the word is quoted safely",
         "-0.1 1.23456e-9\n\x1b]0;title\x07\\'x\n",
         {{0.1, 1.2346}},
         "at line 60 by '\\x1b]0;title\\x07\\\\\\'x', which is not a number"},
        {"a long word is cut to 40 characters",
         "-0.1 1.23456e-9\n" + std::string(45, 'y') + "\n",
         {{0.1, 1.2346}},
         "at line 60 by '" + std::string(40, 'y') + "'..., which is not a number"},
        {"a number of the greatest length",
         "-0.5" + std::string(MaxNumberLength - 4, '0') + " 1e-9\n",
         {{0.5, 1.0}}},
        {"a word longer than any number",
         "-0.1 1.23456e-9\n-0.5" + std::string(MaxNumberLength - 3, '0') + " 1e-9\n",
         {{0.1, 1.2346}},
         "at line 60 by a word of more than 1024 characters, '-0.5" + std::string(36, '0') +
             "'..."},
        {"carriage returns inside numbers are dropped",
         "-1.2\r5 1.23\r456e-9\r\n",
         {{1.25, 1.2346}}},
        {"CR LF data lines",
         "-0.1 1.23456e-9\r\n-0.2 2.34567e-9\r\n",
         {{0.1, 1.2346}, {0.2, 2.3457}}},
        {"byte 26 ends the file", "-0.1 1.23456e-9\n\x1a-0.2 2.34567e-9\n", {{0.1, 1.2346}}},
        {"byte 26 cuts a pair short",
         "-0.1 1.23456e-9\n-0.2\x1a"
         "2.34567e-9\n",
         {{0.1, 1.2346}}},
    };
    Layout header_only = StandardLayout();
    header_only.KeepFirst(58);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *scan = ScanArrays{};
        scan->SmoothedCurrent[NoChoiceIndex] = 123.0;
        Read(header_only.Text() + c.data);
        EXPECT_EQ(header.FileLabel, "S1");
        EXPECT_EQ(reader.Warnings(), DataEndWarnings(c.ended_by, dir.str() + "/scan.txt"));
        ASSERT_EQ(scan->ScanPointCount, static_cast<int>(c.points.size()));
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            SCOPED_TRACE("point " + std::to_string(i));
            ExpectSame(scan->ScanPotential[i], c.points[i].first);
            ExpectSame(scan->ScanCurrent[i], c.points[i].second);
        }
        EXPECT_EQ(scan->SmoothedCurrent[NoChoiceIndex], EndMarker);
    }
}

TEST_F(ScanReaderTest, MoreThan10000PairsStoresTheFirst10000) {
    std::vector<double> potentials;
    std::vector<double> nanoamperes;
    for (int i = 0; i <= MaxScanPoints; ++i) {
        potentials.push_back(i * 1e-4);
        nanoamperes.push_back(i - 5000.0);
    }
    ScanFile file;
    file.WithPoints(potentials, nanoamperes);
    const std::string text = file.Text();
    struct FullCase {
        std::string smoothing;
        double last_smoothed;
    };
    // Half-width 0 copies every point, the last one over the end marker; half-width 1 leaves
    // the last point uncomputed, so the marker stays.
    for (const auto& c : std::vector<FullCase>{{"0", 4999.0}, {"1", EndMarker}}) {
        SCOPED_TRACE("smoothing " + c.smoothing);
        *scan = ScanArrays{};
        Read(text, c.smoothing);
        ASSERT_EQ(scan->ScanPointCount, MaxScanPoints);
        for (int i = 0; i < MaxScanPoints; ++i) {
            if (scan->ScanPotential[i] != potentials[i] || scan->ScanCurrent[i] != nanoamperes[i]) {
                ADD_FAILURE() << "point " << i << ": " << scan->ScanPotential[i] << ", "
                              << scan->ScanCurrent[i];
                break;
            }
        }
        EXPECT_EQ(scan->SmoothedCurrent[NoChoiceIndex], c.last_smoothed);
        EXPECT_EQ(reader.Warnings(),
                  std::vector<std::string>{"The scan file '" + dir.str() +
                                           "/scan.txt' holds 10001 points; only the first "
                                           "10000 were measured."});
    }
}

// Pairs written in shifting widths and separators, so that over the file's 64 KiB chunks a
// number, a sign or a CR LF is cut at every position; some numbers carry a carriage return
// inside. Each value must read as the whole word it is, carriage returns left out.
TEST_F(ScanReaderTest, NumbersCutByTheReadChunksReadWhole) {
    const std::vector<std::string> separators = {" ", "\t", "\r\n", "\n", "  ", "\r\r\n"};
    std::string data;
    std::vector<std::string> words;
    for (int i = 0; i < 2 * MaxScanPoints; ++i) {
        std::string word = (i % 3 == 0 ? "-" : "") + std::to_string(i % 997) + "." +
                           std::string(static_cast<std::size_t>(i % 7), '3') +
                           (i % 2 == 1 ? "e-" + std::to_string(9 + i % 3) : "");
        words.push_back(word);
        if (i % 101 == 0) word.insert(word.size() / 2, "\r");
        data += word + separators[static_cast<std::size_t>(i) % separators.size()];
    }
    ASSERT_GT(data.size(), std::size_t{3} << 16);
    Layout header_only = StandardLayout();
    header_only.KeepFirst(58);
    // A word after the last pair, chunks away from the start: its line is counted afterwards.
    const std::string text = header_only.Text() + data + "END\n";
    Read(text);
    // Its own line feed ends the text.
    const auto line = std::count(text.begin(), text.end(), '\n');
    EXPECT_EQ(reader.Warnings(), DataEndWarnings("at line " + std::to_string(line) +
                                                     " by 'END', which is not a number",
                                                 dir.str() + "/scan.txt"));
    ASSERT_EQ(scan->ScanPointCount, MaxScanPoints);
    for (int i = 0; i < MaxScanPoints; ++i) {
        const double potential = std::strtod(words[2 * i].c_str(), nullptr) * -1.0;
        const long double current = std::strtod(words[2 * i + 1].c_str(), nullptr);
        const double nanoamperes = RoundUp4(static_cast<double>(current * 1e9L));
        if (scan->ScanPotential[i] != potential || scan->ScanCurrent[i] != nanoamperes) {
            ADD_FAILURE() << "point " << i << " (" << words[2 * i] << ", " << words[2 * i + 1]
                          << "): " << scan->ScanPotential[i] << ", " << scan->ScanCurrent[i];
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The smoothing half-width

int OpenDescriptors() {
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

TEST_F(ScanReaderTest, SmoothingTextIsReadAsAnInteger) {
    struct SmoothingCase {
        std::string text;
        std::vector<double> smoothed;
    };
    ScanFile file;
    file.WithPoints({0.1, 0.2, 0.3, 0.4, 0.5}, {1, 2, 3, 4, 5});
    const std::vector<SmoothingCase> cases = {
        {"0", {1, 2, 3, 4, 5}},  {"1", {1, 2, 3, 4, 0}},  {" 2", {1, 2, 3, 0, 0}},
        {"+1", {1, 2, 3, 4, 0}}, {"$1", {1, 2, 3, 4, 0}}, {"0x2", {1, 2, 3, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        *scan = ScanArrays{};
        Read(file.Text(), c.text);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(scan->SmoothedCurrent[i], c.smoothed[i]) << i;
    }
}

TEST_F(ScanReaderTest, BadSmoothingTextFailsBeforeSmoothing) {
    struct BadCase {
        std::string text;
        std::string message;  // empty: a negative half-width, RunError
    };
    const std::vector<BadCase> cases = {
        {"abc", "'abc' is not a valid integer value"},
        {"", "'' is not a valid integer value"},
        {"1.5", "'1.5' is not a valid integer value"},
        {"9 ", "'9 ' is not a valid integer value"},
        {"2147483648", "'2147483648' is not a valid integer value"},
        {"-1", ""},
        {"-2147483648", ""},
    };
    ScanFile file;
    file.label = "S2";
    file.WithPoints({0.1, 0.2, 0.3}, {1, 2, 3});
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        *scan = ScanArrays{};
        header = ScanHeader{};
        const int descriptors = OpenDescriptors();
        if (c.message.empty()) {
            EXPECT_THROW(Read(file.Text(), c.text), RunError);
        } else {
            try {
                Read(file.Text(), c.text);
                ADD_FAILURE() << "no ConversionError";
            } catch (const ConversionError& error) {
                EXPECT_STREQ(error.what(), c.message.c_str());
            }
        }
        // The header and the data were read; nothing was smoothed; the file was closed.
        EXPECT_EQ(header.FileLabel, "S2");
        EXPECT_EQ(scan->ScanPointCount, 3);
        EXPECT_EQ(scan->SmoothedCurrent[0], 0.0);
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

}  // namespace
}  // namespace kelmarin
