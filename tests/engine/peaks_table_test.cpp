// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the peaks table: one per listed file and analyte, every field as a CSV reader
// needs it.
#include "engine/peaks_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kelmarin {
namespace {

// Quotes go round a text that holds a comma, a quote, a line feed or a carriage return, and a
// quote inside is doubled: say "hi" becomes "say ""hi""". Spaces and colons need none, an empty
// text stays an empty field, and bytes that are not valid UTF-8 pass through unchanged.
TEST(PeaksTable, FieldsAsRfc4180QuotesThem) {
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

// A spreadsheet runs a cell that starts with one of = + - @ TAB CR as a formula, unless it reads
// as a number; numbers must stay numbers, so only the other texts get the apostrophe.
TEST(PeaksTable, TextThatASpreadsheetWouldRunGetsAnApostrophe) {
    struct Case {
        std::string text;
        std::string cell;
    };
    // The whole text must read as a number to escape the apostrophe: -12.5 does, while -12.5 V,
    // -1.2.3 and -1e do not. A digit on one side of the point is enough, so -.5 and -5. stay as
    // they are. What counts is the first character, hence " =1" and "a=b" are left alone.
    const std::vector<Case> cases = {
        {"=1+1", "'=1+1"},
        {"+x", "'+x"},
        {"-Vi", "'-Vi"},
        {"-Vf-Vi", "'-Vf-Vi"},
        {"@a", "'@a"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"-", "'-"},
        {"+", "'+"},
        {"=", "'="},
        // Words a spreadsheet takes for names, not numbers.
        {"-inf", "'-inf"},
        {"+nan", "'+nan"},
        {"-1e", "'-1e"},
        {"-.", "'-."},
        {"-1.2.3", "'-1.2.3"},
        {"-12.5 V", "'-12.5 V"},
        {"-12.5", "-12.5"},
        {"+3", "+3"},
        {"-.5", "-.5"},
        {"-5.", "-5."},
        {"-1E+07", "-1E+07"},
        {"1e-7", "1e-7"},
        {"inf", "inf"},
        {"nan", "nan"},
        {"S1", "S1"},
        {"", ""},
        {" =1", " =1"},
        {"a=b", "a=b"},
        {"10:15:30 AM", "10:15:30 AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SpreadsheetSafe(c.text), c.cell);
    }
}

// The literal's type picks the precision: 0.663f must be formatted as a float to give 0.663,
// because widened to a double first it would need digits that start 0.66299998. An exponent has at
// least two digits, so 1e-7 comes out as 1e-07.
TEST(PeaksTable, NumbersInTheirShortestExactForm) {
    struct Case {
        std::string name;
        std::string text;
        std::string expected;
    };
    // Each row holds the finished text instead of the input, since float and double inputs could
    // not share one field without losing the type under test.
    const std::vector<Case> cases = {
        {"a whole double", ExactNumber(23.0), "23"},
        {"a negative double", ExactNumber(-0.5), "-0.5"},
        {"every digit a double needs", ExactNumber(2.8284271247461903), "2.8284271247461903"},
        {"a small double", ExactNumber(1e-7), "1e-07"},
        // A single-precision value as the float it is: read back as a float, it is exactly it.
        {"a float", ExactNumber(0.663f), "0.663"},
        {"a float's own digits", ExactNumber(0.55f), "0.55"},
        {"a float that is not short", ExactNumber(1.0f / 3.0f), "0.33333334"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

// Oxygen has no calibration, so its concentration cell stays empty. The sulphide's name holds a
// comma, so each of its rows needs quoting as well.
std::shared_ptr<const std::vector<Analyte>> OxygenAndSulphide() {
    Analyte oxygen;
    oxygen.Name = "O2";
    oxygen.IsOxygen = true;
    oxygen.Vi = 0.17f;
    oxygen.Vf = 0.66f;
    Analyte sulphide;
    sulphide.Name = "HS-, free";
    sulphide.Vi = 0.6f;
    sulphide.Vf = 0.9f;
    sulphide.Calibrated = Calibration{2.0, 1.0};
    return std::make_shared<const std::vector<Analyte>>(std::vector{oxygen, sulphide});
}

// A full record of one scan, which the cases copy and then change in one or two places. Its
// numbers agree with each other: with three replicates a sample, the third of sample 2 is file 6
// of the list.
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
    // Analytes and Values are matched by index, oxygen at 0 and the sulphide at 1, so a case that
    // shortens one must shorten the other.
    record.Analytes = OxygenAndSulphide();
    AnalyteValue oxygen;
    oxygen.Peak.MaxFound = true;
    oxygen.Peak.MaxIndex = 11;
    oxygen.Peak.MaxPotential = 0.55f;
    oxygen.Peak.MaxCurrent = 26.0f;
    // No minimum was chosen here: the potential keeps its default and shows as 0, the current is
    // 666, and the height follows as 26 - 666 = -640.
    oxygen.Peak.MinIndex = NoChoiceIndex;
    oxygen.Peak.MinCurrent = 666.0f;
    oxygen.Peak.PeakHeight = -640.0;
    // The height cell is filled from this value and not from Peak.PeakHeight: the cases below that
    // reset or replace it leave PeakHeight alone, and the cell still changes.
    oxygen.At(HeightQuantity) = -640.0;
    AnalyteValue sulphide;
    sulphide.Peak.MaxFound = true;
    sulphide.Peak.MaxIndex = 15;
    sulphide.Peak.MaxPotential = 0.85f;
    sulphide.Peak.MaxCurrent = 9.5f;
    // Not found, but with an index: a fallback chose point 12, so the row says "fallback" where
    // oxygen's says "no point". The height is 9.5 - 0.5 = 9.
    sulphide.Peak.MinFound = false;
    sulphide.Peak.MinIndex = 12;
    sulphide.Peak.MinPotential = 0.6f;
    sulphide.Peak.MinCurrent = 0.5f;
    sulphide.Peak.PeakHeight = 9.0;
    sulphide.At(HeightQuantity) = 9.0;
    // Fits the calibration {2, 1} of the sulphide: (9 - 1) / 2 = 4. Nothing is computed here, the
    // rows print the value as it is set.
    sulphide.At(ConcentrationQuantity) = 4.0;
    // As the run flags them: the file's lines, oxygen's fallback that chose no point and its
    // negative height, the other analyte's fallback.
    record.Check.Flags = {QualityFlag::IrregularData};
    oxygen.Flags = {QualityFlag::ViNoFallingStep, QualityFlag::NoPointChosen,
                    QualityFlag::NegativeHeight};
    sulphide.Flags = {QualityFlag::ViNoFallingStep};
    // Values takes copies, so the flags have to be set on both analytes before this line.
    record.Values = {oxygen, sulphide};
    return record;
}

TEST(PeaksTable, RowsPerFileAndAnalyte) {
    struct Case {
        std::string name;
        FileRecord record;
        std::string rows;
        // What the table's statistics leave out; nothing in the run's own table.
        LeaveOut leave_out = {};
    };
    // The eleven cells that describe the file, the same on each of its rows: position, name,
    // sample, replicate, kept, five header texts and the point count.
    const std::string first =
        "6,\"b3, last.txt\",2,3,true,B3,2026-03-14,10:15:30 AM,\"St\"\"01\",0.5,21,";
    // Twelve cells of the analyte, from its name to its status, then seven empty ones: six
    // statistics and the count left out. The status -Vi is no number, so it gets the apostrophe.
    const std::string oxygen_measured =
        first + "O2,0.17,0.66,0.55,26,falling step,0,666,no point,-640,,'-Vi,,,,,,,,";
    // The measurement's own flags come first and the file's after them, joined by semicolons in
    // one cell. Two cells follow in the full row: the sample's flags and whether the row is
    // counted.
    const std::string oxygen_flags = "vi-no-step;no-point;negative;irregular-data,";
    const std::string oxygen_row = oxygen_measured + oxygen_flags + ",true\r\n";
    const std::string sulphide_measured =
        first + "\"HS-, free\",0.6,0.9,0.85,9.5,falling step,0.6,0.5,fallback,9,4,'-Vi,,,,,,,,";
    const std::string sulphide_row = sulphide_measured + "vi-no-step;irregular-data,,true\r\n";

    // Recounted by a view that left one HS- replicate out: every completing row says how many.
    FileRecord completing = ScanRecord();
    // Entry 0 stays without statistics, so oxygen's six cells are empty while the sulphide's are
    // filled.
    completing.StatisticsByAnalyte.resize(2);
    // The numbers belong to heights 9 and 10: mean 9.5, deviation 0.7071, and 0.7071 / sqrt(2) =
    // 0.5. The second set is the same put through the calibration, (9.5 - 1) / 2 = 4.25, with both
    // spreads halved.
    completing.StatisticsByAnalyte[1] =
        AnalyteStatistics{{SampleStatistics{9.5, 0.7071067811865476, 0.5, "", "", "", {9.0, 10.0}},
                           SampleStatistics{4.25, 0.3535533905932738, 0.25, "", "", "", {}}}};
    completing.LeftOutByAnalyte = {0, 1};
    completing.SampleFlags = {{QualityFlag::FewReplicates},
                              {QualityFlag::NotScanInSample, QualityFlag::FlaggedReplicate}};
    // As the run hands it over: statistics leave nothing out, and a row without has no count.
    FileRecord own_completing = completing;
    // With no counts given, a row with statistics shows 0 and one without shows an empty cell.
    // Above, where counts are given, oxygen shows its 0 even without statistics.
    own_completing.LeftOutByAnalyte.clear();
    FileRecord no_point = ScanRecord();
    no_point.Values[1].Peak.MinFound = false;
    // Without a chosen point the sulphide's potential and current cells are empty, so the 0 and
    // 666 set below must not appear in the row.
    no_point.Values[1].Peak.MinIndex = NoChoiceIndex;
    no_point.Values[1].Peak.MinPotential = 0.0f;
    no_point.Values[1].Peak.MinCurrent = 666.0f;
    // A row without a height is not counted, though the file is kept and nothing is left out.
    no_point.Values[1].At(HeightQuantity).reset();
    no_point.Values[1].At(ConcentrationQuantity).reset();
    no_point.Values[1].Flags = {QualityFlag::ViNoFallingStep, QualityFlag::NoPointChosen};
    FileRecord infinite = ScanRecord();
    infinite.Values[0].Peak.MaxCurrent = -INFINITY;
    infinite.Values[0].At(HeightQuantity) = -INFINITY;
    infinite.Values[1].At(HeightQuantity) = INFINITY;
    // The NaN of inf - inf on this machine has its sign bit set.
    infinite.Values[1].At(ConcentrationQuantity) = -std::nan("");
    FileRecord formulas = ScanRecord();
    // The carriage return calls for both treatments. The apostrophe goes in first, so it ends up
    // inside the quotes; "\tx" gets the apostrophe but needs no quotes.
    formulas.Name = "\rx.txt";
    formulas.Header = {"=1+1", "-12.5", "+x", "@a", "\tx"};
    formulas.Analytes =
        std::make_shared<const std::vector<Analyte>>(1, OxygenAndSulphide()->front());
    // Cut to the single analyte set above, to keep the two lists the same length.
    formulas.Values.resize(1);
    FileRecord ok = ScanRecord();
    // With the minimum found, the status turns from -Vi to OK and the minimum's cell to "falling
    // step".
    ok.Values[0].Peak.MinFound = true;
    ok.Values[0].Flags = {QualityFlag::NegativeHeight};
    // Only oxygen's measurement flagged: leaving the flagged out takes that row alone.
    FileRecord oxygen_flagged = ScanRecord();
    // The file's flags join those of each analyte, so they have to go for the sulphide's row to be
    // unflagged.
    oxygen_flagged.Check.Flags = {};
    oxygen_flagged.Values[1].Flags = {};
    FileRecord omitted = ScanRecord();
    omitted.Kept = false;
    // IsScan keeps its default and Values stays empty. The rows still name each analyte, and the
    // counted cell is empty instead of false.
    FileRecord not_scan;
    not_scan.ListPosition = 2;
    not_scan.Sample = 1;
    not_scan.ReplicatePosition = 2;
    not_scan.Name = "notes.txt";
    not_scan.Analytes = OxygenAndSulphide();
    FileRecord not_scan_completing = not_scan;
    const QualityFlags sample_flags{QualityFlag::NotScanInSample, QualityFlag::FewReplicates};
    not_scan_completing.SampleFlags = {sample_flags, sample_flags};
    FileRecord nothing_measured = ScanRecord();
    // An empty list, not a null pointer: the file still gets one row, so that its flags are not
    // lost.
    nothing_measured.Analytes = std::make_shared<const std::vector<Analyte>>();
    nothing_measured.Values.clear();

    const std::string omitted_first =
        "6,\"b3, last.txt\",2,3,false,B3,2026-03-14,10:15:30 AM,\"St\"\"01\",0.5,21,";
    // Swaps the file's cells for those of a file not kept. It cuts by the length of `first`, so
    // the row passed in must begin with exactly that text.
    const auto rekept = [&](const std::string& row) {
        return omitted_first + row.substr(first.size());
    };
    // In LeaveOut the first member drops flagged rows from the count and the second names list
    // positions. ScanRecord is at position 6, so {6} takes it out and {5, 7} does not touch it. A
    // row left out is still written, with false in its last cell.
    const std::vector<Case> cases = {
        {"oxygen first, then the other analyte", ScanRecord(), oxygen_row + sulphide_row},
        {"the sample's statistics unrounded, of heights and concentrations, and how many a view "
         "left out",
         completing,
         oxygen_measured.substr(0, oxygen_measured.size() - 1) + "0," + oxygen_flags +
             "few-replicates,true\r\n" + first +
             "\"HS-, free\",0.6,0.9,0.85,9.5,falling step,0.6,0.5,fallback,9,4,'-Vi,9.5,"
             "0.7071067811865476,0.5,4.25,0.3535533905932738,0.25,1,vi-no-step;irregular-data,"
             "not-scan-in-sample;flagged-replicate,true\r\n"},
        {"the run's own statistics leave none out; no count where there are none", own_completing,
         oxygen_measured + oxygen_flags + "few-replicates,true\r\n" + first +
             "\"HS-, free\",0.6,0.9,0.85,9.5,falling step,0.6,0.5,fallback,9,4,'-Vi,9.5,"
             "0.7071067811865476,0.5,4.25,0.3535533905932738,0.25,0,vi-no-step;irregular-data,"
             "not-scan-in-sample;flagged-replicate,true\r\n"},
        {"no point chosen: no point, height or concentration, where oxygen shows 666, and the "
         "analyte without a height not counted",
         no_point,
         oxygen_row + first +
             "\"HS-, free\",0.6,0.9,0.85,9.5,falling step,,,no point,,,'-Vi,,,,,,,,"
             "vi-no-step;no-point;irregular-data,,false\r\n"},
        // A spreadsheet would run "-inf" as a formula; "inf" and "nan" it takes for text, and a
        // CSV reader for numbers. A NaN's sign bit means nothing.
        {"no number cell starts with a minus unless it is a plain number", infinite,
         first +
             "O2,0.17,0.66,0.55,'-inf,falling step,0,666,no point,'-inf,,'-Vi,,,,,,,,"
             "vi-no-step;no-point;negative;irregular-data,,true\r\n" +
             first +
             "\"HS-, free\",0.6,0.9,0.85,9.5,falling step,0.6,0.5,fallback,inf,nan,'-Vi,,,,,,,,"
             "vi-no-step;irregular-data,,true\r\n"},
        {"text cells a spreadsheet would run as formulas get an apostrophe, before quoting",
         formulas,
         "6,\"'\rx.txt\",2,3,true,'=1+1,-12.5,'+x,'@a,'\tx,21,O2,0.17,0.66,0.55,26,falling step,0,"
         "666,no point,-640,,'-Vi,,,,,,,,vi-no-step;no-point;negative;irregular-data,,true\r\n"},
        {"the status without the report's blank", ok,
         first +
             "O2,0.17,0.66,0.55,26,falling step,0,666,falling step,-640,,OK,,,,,,,,"
             "negative;irregular-data,,true\r\n" +
             sulphide_row},
        {"a replicate unticked: none of its rows counted", ScanRecord(),
         oxygen_measured + oxygen_flags + ",false\r\n" + sulphide_measured +
             "vi-no-step;irregular-data,,false\r\n",
         LeaveOut{false, {6}}},
        {"another replicate unticked: this one still counted", ScanRecord(),
         oxygen_row + sulphide_row, LeaveOut{false, {5, 7}}},
        {"the flagged left out: the flagged analyte's row alone not counted", oxygen_flagged,
         oxygen_measured + "vi-no-step;no-point;negative,,false\r\n" + sulphide_measured +
             ",,true\r\n",
         LeaveOut{true, {}}},
        {"a replicate that is not kept is never counted", omitted,
         rekept(oxygen_measured) + oxygen_flags + ",false\r\n" + rekept(sulphide_measured) +
             "vi-no-step;irregular-data,,false\r\n"},
        {"not a scan file: a row per analyte, nothing measured, nothing to count", not_scan,
         "2,notes.txt,1,2,false,Not scan data file,,,,,,O2,,,,,,,,,,,,,,,,,,,,,\r\n"
         "2,notes.txt,1,2,false,Not scan data file,,,,,,\"HS-, free\",,,,,,,,,,,,,,,,,,,,,\r\n"},
        {"not a scan file completing a sample: the sample's flags", not_scan_completing,
         "2,notes.txt,1,2,false,Not scan data file,,,,,,O2,,,,,,,,,,,,,,,,,,,,"
         "not-scan-in-sample;few-replicates,\r\n"
         "2,notes.txt,1,2,false,Not scan data file,,,,,,\"HS-, free\",,,,,,,,,,,,,,,,,,,,"
         "not-scan-in-sample;few-replicates,\r\n"},
        {"a run that measures nothing: one row without an analyte, with the file's flags",
         nothing_measured, first + ",,,,,,,,,,,,,,,,,,,irregular-data,,\r\n"},
    };
    const std::string header = PeaksTableHeader();
    // One more than the commas, which holds as long as no column name contains a comma itself.
    const auto columns = std::count(header.begin(), header.end(), ',') + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string for each case, because AppendPeaksRows adds to what is already there.
        std::string rows;
        AppendPeaksRows(rows, c.record, c.leave_out);
        EXPECT_EQ(rows, c.rows);
        // Every row as wide as the header, once the quoted commas are taken out.
        std::string unquoted;
        bool quoted = false;
        for (char ch : rows) {
            // A doubled quote flips the state twice and so changes nothing: in "St""01" the scan
            // is still inside the field after the pair. Commas and line ends within quotes are
            // dropped this way.
            if (ch == '"') quoted = !quoted;
            if (!quoted) unquoted += ch;
        }
        const auto commas = std::count(unquoted.begin(), unquoted.end(), ',');
        const auto lines = std::count(unquoted.begin(), unquoted.end(), '\n');
        // A row of n columns has n - 1 separators. With the 33 cells spelled out above, a file
        // with two analytes gives 2 * 32 = 64 commas.
        EXPECT_EQ(commas, lines * (columns - 1));
    }
}

}  // namespace
}  // namespace kelmarin
