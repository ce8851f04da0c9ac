// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch tool writes beside the reports: its options, the rows of the details table and
// the names of the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tools/kelmarin-batch/details_table.h"
#include "tools/kelmarin-batch/output_options.h"
#include "tools/kelmarin-batch/picture_names.h"

namespace kelmarin {
namespace {

using Arguments = std::vector<std::string>;

TEST(OutputOptions, TakenOutOfTheArguments) {
    struct Case {
        std::string name;
        Arguments arguments;
        std::string details;
        std::string plots;
        Arguments rest;
    };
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
        Arguments arguments = c.arguments;
        const auto taken = TakeOutputOptions(arguments, true);
        const auto* options = std::get_if<OutputOptions>(&taken);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->details_file, c.details);
        EXPECT_EQ(options->plots_directory, c.plots);
        EXPECT_EQ(arguments, c.rest);
    }
}

TEST(OutputOptions, WrongOnesAreExplained) {
    struct Case {
        Arguments arguments;
        bool plots_available;
        std::string message;
    };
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Arguments arguments = c.arguments;
        const auto taken = TakeOutputOptions(arguments, c.plots_available);
        const auto* error = std::get_if<UsageError>(&taken);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
    }
    Arguments details_only = {"--details", "d.csv"};
    EXPECT_TRUE(std::holds_alternative<OutputOptions>(TakeOutputOptions(details_only, false)));
}

TEST(DetailsTable, FieldsAsRfc4180QuotesThem) {
    struct Case {
        std::string text;
        std::string field;
    };
    const std::vector<Case> cases = {
        {"S1", "S1"},
        {"10:15:30 AM", "10:15:30 AM"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsvField(c.text), c.field);
    }
}

TEST(DetailsTable, NumbersInTheirShortestExactForm) {
    EXPECT_EQ(ExactNumber(23.0), "23");
    EXPECT_EQ(ExactNumber(-0.5), "-0.5");
    EXPECT_EQ(ExactNumber(2.8284271247461903), "2.8284271247461903");
    // A single-precision value as the double it is, so that a reader gets exactly it back.
    EXPECT_EQ(ExactNumber(0.55f), "0.550000011920929");
    EXPECT_EQ(ExactNumber(1e-7), "1e-07");
}

FileRecord ScanRecord() {
    FileRecord record;
    record.ListPosition = 6;
    record.Sample = 2;
    record.ReplicatePosition = 3;
    record.Name = "b3, last.txt";
    record.IsScan = true;
    record.Kept = true;
    record.Header = {"B3", "2026-03-14", "10:15:30 AM", "St\"01", "0.5"};
    record.PointCount = 21;
    record.Peak.MaxFound = true;
    record.Peak.MaxIndex = 11;
    record.Peak.MaxPotential = 0.55f;
    record.Peak.MaxCurrent = 26.0f;
    record.Peak.MinIndex = NoChoiceIndex;
    record.Peak.MinPotential = 0.0f;
    record.Peak.MinCurrent = 666.0f;
    record.Peak.PeakHeight = -640.0;
    record.Status = "-Vi";
    return record;
}

TEST(DetailsTable, Rows) {
    struct Case {
        std::string name;
        FileRecord record;
        bool measured;
        std::string row;
    };
    FileRecord completing = ScanRecord();
    completing.Statistics = SampleStatistics{
        23.0, 2.8284271247461903, 2.0000000000000004, "23.000", "2.829", "2.000", {21.0, 25.0}};
    FileRecord fallback = ScanRecord();
    fallback.Peak.MinFound = false;
    fallback.Peak.MinIndex = 40;
    FileRecord not_scan;
    not_scan.ListPosition = 2;
    not_scan.Sample = 1;
    not_scan.ReplicatePosition = 2;
    not_scan.Name = "notes.txt";
    FileRecord unmeasured = ScanRecord();
    unmeasured.Peak = PeakResult{};
    unmeasured.Status = "-Vf-Vi";
    FileRecord ok = ScanRecord();
    ok.Status = "OK ";

    const std::string first =
        "6,\"b3, last.txt\",2,3,true,B3,2026-03-14,10:15:30 AM,\"St\"\"01\",0.5,21,";
    const std::vector<Case> cases = {
        {"no point chosen for the minimum", ScanRecord(), true,
         first + "0.550000011920929,26,falling step,0,666,no point,-640,-Vi,,,"},
        {"a fallback's choice", fallback, true,
         first + "0.550000011920929,26,falling step,0,666,fallback,-640,-Vi,,,"},
        {"the sample's statistics unrounded", completing, true,
         first + "0.550000011920929,26,falling step,0,666,no point,-640,-Vi,23,2.8284271247461903,"
                 "2.0000000000000004"},
        {"the status without the report's blank", ok, true,
         first + "0.550000011920929,26,falling step,0,666,no point,-640,OK,,,"},
        {"not measured", unmeasured, false, first + ",,not measured,,,not measured,0,-Vf-Vi,,,"},
        {"not a scan file", not_scan, true,
         "2,notes.txt,1,2,false,Not scan data file,,,,,,,,,,,,,,,,"},
    };
    const std::string header = DetailsHeader();
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 21);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetailsRow(c.record, c.measured), c.row);
    }
}

TEST(PictureNames, NamedAfterTheScanFile) {
    PictureNames names;
    const std::string long_name = std::string(250, 'a') + "\xc3\xa9" + "b.txt";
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
        const std::string name = names.For(listed);
        EXPECT_EQ(name, picture);
        EXPECT_LE(name.size(), 255u);
    }
}

}  // namespace
}  // namespace kelmarin
